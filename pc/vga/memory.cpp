// Video memory: four 64 KiB planes behind the graphics controller's memory
// map, with the four 8-bit latches that every read loads.
//   Addressing (sequencer 04h, graphics 05h bit 4): chain-4 puts CPU byte a
//   in plane a mod 4 at plane address a with its two low bits cleared;
//   odd/even puts it in plane 0/2 (even a) or 1/3 (odd a) at a with bit 0
//   cleared; otherwise every plane the map mask enables gets address a.
//   Writes (graphics 05h bits 0-1): mode 0 rotated CPU byte or set/reset per
//   plane, mode 1 the latches, mode 2 the CPU byte's low four bits as plane
//   colours, mode 3 set/reset under the rotated CPU byte ANDed with the bit
//   mask; then the logic function with the latches and the bit mask (bits
//   outside it keep the latched value). Reads: mode 0 a plane (read map
//   select), mode 1 colour compare against graphics 02h under 07h.
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pc/vga/block_kernels.h"
#include "pc/vga/memory_access.h"

namespace pc::vgahw {

void updateAccess(VgaState& s) {
  switch ((s.gc[6] >> 2) & 3) {
    case 0:
      s.windowStart = 0;
      s.windowSize = 0x20000;
      break;
    case 1:
      s.windowStart = 0;
      s.windowSize = 0x10000;
      break;
    case 2:
      s.windowStart = 0x10000;
      s.windowSize = 0x8000;
      break;
    default:
      s.windowStart = 0x18000;
      s.windowSize = 0x8000;
      break;
  }
  if (s.seq[4] & 0x08) {
    s.writeAddressing = s.readAddressing = Addressing::Chain4;
  } else {
    s.writeAddressing = (s.seq[4] & 0x04) ? Addressing::Planar : Addressing::OddEven;
    s.readAddressing = (s.gc[5] & 0x10) ? Addressing::OddEven : Addressing::Planar;
  }
  s.mapMask32 = expandPlanes(s.seq[2]);
  s.simpleWrite =
      (s.gc[5] & 3) == 0 && (s.gc[3] & 0x1F) == 0 && (s.gc[1] & 0x0F) == 0 && s.gc[8] == 0xFF;
  s.plainStore = s.simpleWrite && s.mapMask32 == 0xFFFFFFFFu;
}

namespace {

bool inWindow(const VgaState& s, uint32_t offset, uint32_t bytes) {
  return offset >= s.windowStart &&
         uint64_t(offset) + bytes <= uint64_t(s.windowStart) + s.windowSize;
}

uint32_t load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Where the planes see a CPU address: the block is cut where it wraps at
// 64 KiB, so each piece is contiguous.
template <class Piece>
void forEachPiece(uint32_t base, uint32_t bytes, Piece piece) {
  uint32_t done = 0;
  while (done < bytes) {
    const uint32_t a = (base + done) & 0xFFFF;
    const uint32_t n = std::min(bytes - done, 0x10000u - a);
    piece(a, done, n);
    done += n;
  }
}

// Plain stores in chain-4: CPU byte a is plane a mod 4 of word a & FFFCh,
// so four CPU bytes from a multiple of 4 make one whole word. `word(i)`
// gives source bytes i..i+3 as a word (byte i lowest), `byte(i)` one byte;
// `source`, when the bytes are in memory, lets the vector loop take them.
template <class Word, class Byte>
bool chain4Store(uint32_t* vram, uint32_t a, uint32_t n, Word word, Byte byte,
                 const uint8_t* source) {
  uint32_t changed = 0;
  uint32_t i = 0;
  auto one = [&](uint32_t at, uint32_t value) {
    uint32_t& cell = vram[at & 0xFFFC];
    const unsigned shift = (at & 3) * 8;
    const uint32_t next = (cell & ~(0xFFu << shift)) | value << shift;
    changed |= cell ^ next;
    cell = next;
  };
  for (; i < n && ((a + i) & 3); ++i) one(a + i, byte(i));
  if (source) i += chain4Words(hostVectorLevel(), vram + a + i, source + i, n - i, changed);
  for (; i + 4 <= n; i += 4) {
    uint32_t& cell = vram[a + i];
    const uint32_t next = word(i);
    changed |= cell ^ next;
    cell = next;
  }
  for (; i < n; ++i) one(a + i, byte(i));
  return changed != 0;
}

// Plain stores unchained: every plane takes the byte at the same address.
template <class Byte>
bool planarStore(uint32_t* vram, uint32_t a, uint32_t n, Byte byte) {
  uint32_t changed = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t next = byte(i) * 0x01010101u;
    changed |= vram[a + i] ^ next;
    vram[a + i] = next;
  }
  return changed != 0;
}

// A fill's byte, for the block stores to tell a fill from source bytes.
struct Fill {
  uint8_t value;
};

// Plain stores (write mode 0, no rotation, logic or set/reset, bit mask FFh)
// inside the window: the registers are read once for the whole block.
// Returns false when the block does not qualify; `changed` tells whether
// any cell took a new value.
template <class Word, class Byte, class Source>
bool simpleBlock(VgaState& s, uint32_t offset, uint32_t bytes, Word word, Byte byte, Source source,
                 bool& changed) {
  if (!s.simpleWrite || !inWindow(s, offset, bytes)) return false;
  uint32_t* const vram = s.vram.data();
  const uint32_t base = offset - s.windowStart;
  changed = false;
  if (s.plainStore && s.writeAddressing != Addressing::OddEven) {
    const bool chain4 = s.writeAddressing == Addressing::Chain4;
    forEachPiece(base, bytes, [&](uint32_t a, uint32_t from, uint32_t n) {
      auto w = [&](uint32_t i) { return word(from + i); };
      auto b = [&](uint32_t i) { return byte(from + i); };
      if (chain4) {
        const uint8_t* bytes = nullptr;
        if constexpr (!std::is_same_v<Source, Fill>) bytes = source + from;
        changed |= chain4Store(vram, a, n, w, b, bytes);
        return;
      }
      uint32_t done = 0, diff = 0;
      if constexpr (std::is_same_v<Source, Fill>)
        done = maskedFill(hostVectorLevel(), vram + a, source.value, n, 0xFFFFFFFFu, diff);
      else
        done = maskedCells(hostVectorLevel(), vram + a, source + from, n, 0xFFFFFFFFu, diff);
      changed |= diff != 0;
      changed |= planarStore(vram, a + done, n - done, [&](uint32_t i) { return b(done + i); });
    });
    return true;
  }
  const uint32_t mapMask = s.mapMask32;
  uint32_t diff = 0;
  auto store = [&](uint32_t address, uint32_t planes, uint32_t value) {
    uint32_t& cell = vram[address];
    const uint32_t next = (cell & ~planes) | (value * 0x01010101u & planes);
    diff |= cell ^ next;
    cell = next;
  };
  switch (s.writeAddressing) {
    case Addressing::Chain4:
      for (uint32_t i = 0; i < bytes; ++i) {
        const uint32_t a = (base + i) & 0xFFFF;
        store(a & 0xFFFC, mapMask & (0xFFu << ((a & 3) * 8)), byte(i));
      }
      break;
    case Addressing::OddEven:
      for (uint32_t i = 0; i < bytes; ++i) {
        const uint32_t a = (base + i) & 0xFFFF;
        store(a & 0xFFFE, mapMask & ((a & 1) ? 0xFF00FF00u : 0x00FF00FFu), byte(i));
      }
      break;
    default:
      // Contiguous pieces: one plane or a few at a time, the unchained
      // effects' usual way, in a loop the compiler can widen.
      forEachPiece(base, bytes, [&](uint32_t a, uint32_t from, uint32_t n) {
        uint32_t* const cells = vram + a;
        // Two cells a 64-bit step (cell i in the low half on this
        // little-endian host).
        static_assert(std::endian::native == std::endian::little);
        const uint64_t mask = mapMask * 0x100000001ull;
        uint64_t diff2 = 0;
        uint32_t i = 0;
        if constexpr (std::is_same_v<Source, Fill>)
          i = maskedFill(hostVectorLevel(), cells, source.value, n, mapMask, diff);
        else
          i = maskedCells(hostVectorLevel(), cells, source + from, n, mapMask, diff);
        for (; i + 2 <= n; i += 2) {
          uint64_t pair;
          std::memcpy(&pair, cells + i, 8);
          const uint64_t value =
              (uint64_t(byte(from + i)) | uint64_t(byte(from + i + 1)) << 32) * 0x01010101u;
          const uint64_t next = (pair & ~mask) | (value & mask);
          diff2 |= pair ^ next;
          std::memcpy(cells + i, &next, 8);
        }
        diff |= uint32_t(diff2) | uint32_t(diff2 >> 32);
        for (; i < n; ++i) {
          const uint32_t next = (cells[i] & ~mapMask) | (byte(from + i) * 0x01010101u & mapMask);
          diff |= cells[i] ^ next;
          cells[i] = next;
        }
      });
      break;
  }
  changed = diff != 0;
  return true;
}

}  // namespace

bool writeBlock(VgaState& s, uint32_t offset, const uint8_t* source, uint32_t bytes) {
  bool changed = false;
  if (simpleBlock(
          s, offset, bytes, [source](uint32_t i) { return load32(source + i); },
          [source](uint32_t i) { return uint32_t(source[i]); }, source, changed))
    return changed;
  for (uint32_t i = 0; i < bytes; ++i) changed |= writeByte(s, offset + i, source[i]);
  return changed;
}

bool fillBlock(VgaState& s, uint32_t offset, uint8_t value, uint32_t bytes) {
  bool changed = false;
  const uint32_t word = value * 0x01010101u;
  if (simpleBlock(
          s, offset, bytes, [word](uint32_t) { return word; },
          [value](uint32_t) { return uint32_t(value); }, Fill{value}, changed))
    return changed;
  for (uint32_t i = 0; i < bytes; ++i) changed |= writeByte(s, offset + i, value);
  return changed;
}

namespace {

// Plane `plane` of n cells, sixteen a step. Returns how many it did (a
// multiple of 16; the caller does the rest).
uint32_t planeBytes(const uint32_t* cells, unsigned plane, uint8_t* dest, uint32_t n) {
#if defined(__SSE2__)
  const __m128i shift = _mm_cvtsi32_si128(int(plane * 8));
  const __m128i low = _mm_set1_epi32(0xFF);
  auto four = [&](const uint32_t* at) {
    const __m128i cell = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_and_si128(_mm_srl_epi32(cell, shift), low);
  };
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_packs_epi32(four(cells + i), four(cells + i + 4));
    const __m128i b = _mm_packs_epi32(four(cells + i + 8), four(cells + i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_packus_epi16(a, b));
  }
  return i;
#else
  (void)cells, (void)plane, (void)dest, (void)n;
  return 0;
#endif
}

}  // namespace

void readBlock(VgaState& s, uint32_t offset, uint8_t* dest, uint32_t bytes) {
  // Unchained reads of one plane (read mode 0): each byte is that plane of
  // one cell, and the latches keep the last cell read.
  if (s.readAddressing == Addressing::Planar && !(s.gc[5] & 0x08) && bytes > 0 &&
      inWindow(s, offset, bytes)) {
    const uint32_t* const vram = s.vram.data();
    const unsigned plane = s.gc[4] & 3;
    forEachPiece(offset - s.windowStart, bytes, [&](uint32_t a, uint32_t from, uint32_t n) {
      const uint32_t* const cells = vram + a;
      uint32_t i = planeBytes(cells, plane, dest + from, n);
      for (; i < n; ++i) dest[from + i] = uint8_t(cells[i] >> (plane * 8));
      s.latch = cells[n - 1];
    });
    return;
  }
  for (uint32_t i = 0; i < bytes; ++i) dest[i] = readByte(s, offset + i);
}

bool copyBlock(VgaState& s, uint32_t destOffset, uint32_t sourceOffset, uint32_t bytes) {
  // Latch copy between planar addresses (write mode 1, or mode 0 under bit
  // mask 00h): every enabled plane takes the source's latched byte.
  const bool latchWrite = (s.gc[5] & 3) == 1 || ((s.gc[5] & 3) == 0 && s.gc[8] == 0x00);
  if (latchWrite && s.writeAddressing == Addressing::Planar &&
      s.readAddressing == Addressing::Planar && bytes > 0 && inWindow(s, destOffset, bytes) &&
      inWindow(s, sourceOffset, bytes)) {
    uint32_t* const vram = s.vram.data();
    const uint32_t mapMask = s.mapMask32;
    const uint32_t dest = destOffset - s.windowStart, source = sourceOffset - s.windowStart;
    // Every plane, no wrap, and no cell read after the copy wrote it (the
    // destination before the source or apart from it): a move of cells.
    if (mapMask == 0xFFFFFFFFu && (dest & 0xFFFF) + bytes <= 0x10000 &&
        (source & 0xFFFF) + bytes <= 0x10000 &&
        ((dest & 0xFFFF) <= (source & 0xFFFF) || (dest & 0xFFFF) >= (source & 0xFFFF) + bytes)) {
      uint32_t* const to = vram + (dest & 0xFFFF);
      const uint32_t* const from = vram + (source & 0xFFFF);
      const bool changed = std::memcmp(to, from, size_t(bytes) * 4) != 0;
      std::memmove(to, from, size_t(bytes) * 4);
      s.latch = from[bytes - 1];
      return changed;
    }
    uint32_t latch = s.latch;
    uint32_t diff = 0;
    for (uint32_t i = 0; i < bytes; ++i) {
      latch = vram[(source + i) & 0xFFFF];
      uint32_t& cell = vram[(dest + i) & 0xFFFF];
      const uint32_t next = (cell & ~mapMask) | (latch & mapMask);
      diff |= cell ^ next;
      cell = next;
    }
    s.latch = latch;
    return diff != 0;
  }
  bool changed = false;
  for (uint32_t i = 0; i < bytes; ++i)
    changed |= writeByte(s, destOffset + i, readByte(s, sourceOffset + i));
  return changed;
}

}  // namespace pc::vgahw
