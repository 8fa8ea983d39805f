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
}

namespace {

// Plain stores (write mode 0, no rotation, logic or set/reset, bit mask FFh)
// inside the window: the registers are read once for the whole block.
template <class Source>
bool simpleBlock(VgaState& s, uint32_t offset, uint32_t bytes, Source source) {
  if (!s.simpleWrite || offset < s.windowStart ||
      uint64_t(offset) + bytes > uint64_t(s.windowStart) + s.windowSize)
    return false;
  uint32_t* const vram = s.vram.data();
  const uint32_t base = offset - s.windowStart;
  const uint32_t mapMask = s.mapMask32;
  switch (s.writeAddressing) {
    case Addressing::Chain4:
      for (uint32_t i = 0; i < bytes; ++i) {
        const uint32_t a = (base + i) & 0xFFFF;
        const uint32_t planes = mapMask & (0xFFu << ((a & 3) * 8));
        uint32_t& cell = vram[a & 0xFFFC];
        cell = (cell & ~planes) | (source(i) * 0x01010101u & planes);
      }
      break;
    case Addressing::OddEven:
      for (uint32_t i = 0; i < bytes; ++i) {
        const uint32_t a = (base + i) & 0xFFFF;
        const uint32_t planes = mapMask & ((a & 1) ? 0xFF00FF00u : 0x00FF00FFu);
        uint32_t& cell = vram[a & 0xFFFE];
        cell = (cell & ~planes) | (source(i) * 0x01010101u & planes);
      }
      break;
    default:
      for (uint32_t i = 0; i < bytes; ++i) {
        uint32_t& cell = vram[(base + i) & 0xFFFF];
        cell = (cell & ~mapMask) | (source(i) * 0x01010101u & mapMask);
      }
      break;
  }
  return true;
}

}  // namespace

void writeBlock(VgaState& s, uint32_t offset, const uint8_t* source, uint32_t bytes) {
  if (simpleBlock(s, offset, bytes, [source](uint32_t i) { return uint32_t(source[i]); })) return;
  for (uint32_t i = 0; i < bytes; ++i) writeByte(s, offset + i, source[i]);
}

void fillBlock(VgaState& s, uint32_t offset, uint8_t value, uint32_t bytes) {
  if (simpleBlock(s, offset, bytes, [value](uint32_t) { return uint32_t(value); })) return;
  for (uint32_t i = 0; i < bytes; ++i) writeByte(s, offset + i, value);
}

void readBlock(VgaState& s, uint32_t offset, uint8_t* dest, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) dest[i] = readByte(s, offset + i);
}

void copyBlock(VgaState& s, uint32_t destOffset, uint32_t sourceOffset, uint32_t bytes) {
  // Latch copy between planar addresses (write mode 1, or mode 0 under bit
  // mask 00h): every enabled plane takes the source's latched byte.
  const bool latchWrite = (s.gc[5] & 3) == 1 || ((s.gc[5] & 3) == 0 && s.gc[8] == 0x00);
  const uint64_t windowEnd = uint64_t(s.windowStart) + s.windowSize;
  if (latchWrite && s.writeAddressing == Addressing::Planar &&
      s.readAddressing == Addressing::Planar && bytes > 0 && destOffset >= s.windowStart &&
      sourceOffset >= s.windowStart && uint64_t(destOffset) + bytes <= windowEnd &&
      uint64_t(sourceOffset) + bytes <= windowEnd) {
    uint32_t* const vram = s.vram.data();
    const uint32_t mapMask = s.mapMask32;
    const uint32_t dest = destOffset - s.windowStart, source = sourceOffset - s.windowStart;
    uint32_t latch = s.latch;
    for (uint32_t i = 0; i < bytes; ++i) {
      latch = vram[(source + i) & 0xFFFF];
      uint32_t& cell = vram[(dest + i) & 0xFFFF];
      cell = (cell & ~mapMask) | (latch & mapMask);
    }
    s.latch = latch;
    return;
  }
  for (uint32_t i = 0; i < bytes; ++i) writeByte(s, destOffset + i, readByte(s, sourceOffset + i));
}

}  // namespace pc::vgahw
