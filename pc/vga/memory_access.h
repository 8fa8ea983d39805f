// Inline CPU access to video memory (see memory.cpp for the rules), so that
// the block loops and single-byte accesses compile to a few instructions.
#pragma once

#include "pc/vga/vga_state.h"

namespace pc::vgahw {

namespace detail {

// Only the low three bits of n count, so callers can pass gc[3] whole, with the logic function
// still in its upper bits. 12h by 4 gives 21h.
inline uint8_t rotateRight(uint8_t v, unsigned n) {
  n &= 7;
  return n ? uint8_t(v >> n | v << (8 - n)) : v;
}

// Works on the four planes at once, one byte each with plane 0 lowest, and leaves the map mask to
// writeByte.
inline uint32_t writeValue(const VgaState& s, uint8_t v) {
  const uint32_t latch = s.latch;
  uint32_t bitMask = s.gc[8] * 0x01010101u;
  uint32_t d;
  switch (s.gc[5] & 3) {
    case 0: {
      d = rotateRight(v, s.gc[3]) * 0x01010101u;
      uint32_t enable = expandPlanes(s.gc[1]);
      d = (d & ~enable) | (expandPlanes(s.gc[0]) & enable);
      break;
    }
    case 1:
      return latch;
    case 2:
      d = expandPlanes(v);
      break;
    default:
      bitMask &= rotateRight(v, s.gc[3]) * 0x01010101u;
      d = expandPlanes(s.gc[0]);
      break;
  }
  switch ((s.gc[3] >> 3) & 3) {
    case 1:
      d &= latch;
      break;
    case 2:
      d |= latch;
      break;
    case 3:
      d ^= latch;
      break;
    default:
      break;
  }
  // Masked-out bits come from the latches, not from the cell being written, so they keep the
  // cell's old bits only if its contents were the last latched.
  return (d & bitMask) | (latch & ~bitMask);
}

}  // namespace detail

inline uint8_t readByte(VgaState& s, uint32_t offset) {
  // An offset below windowStart wraps to a huge unsigned value, so the one compare rejects both
  // sides; the latches then stay as they were.
  uint32_t a = offset - s.windowStart;
  if (a >= s.windowSize) return 0xFF;
  uint32_t address;
  unsigned plane;
  switch (s.readAddressing) {
    case Addressing::Chain4:
      address = a & 0xFFFC;
      plane = a & 3;
      break;
    case Addressing::OddEven:
      address = a & 0xFFFE;
      plane = (s.gc[4] & 2) | (a & 1);
      break;
    default:
      address = a & 0xFFFF;
      plane = s.gc[4] & 3;
      break;
  }
  s.latch = s.vram[address];
  if (!(s.gc[5] & 0x08)) return uint8_t(s.latch >> (plane * 8));
  // With planes FF, 3C, 00, F0, colour 3 and all planes cared for, the differences are 00, C3, 00,
  // F0; they merge to F3h and invert to 0Ch.
  uint32_t differ = (s.latch ^ expandPlanes(s.gc[2])) & expandPlanes(s.gc[7]);
  return uint8_t(~(differ | differ >> 8 | differ >> 16 | differ >> 24));
}

// True when the write changed video memory (a store of the value already
// there changes nothing the picture shows).
inline bool writeByte(VgaState& s, uint32_t offset, uint8_t value) {
  uint32_t a = offset - s.windowStart;
  if (a >= s.windowSize) return false;
  uint32_t address, planes;
  switch (s.writeAddressing) {
    case Addressing::Chain4:
      address = a & 0xFFFC;
      // Offset 5 goes to cell 4, plane 1, and only if the map mask lets that plane through.
      planes = s.mapMask32 & (0xFFu << ((a & 3) * 8));
      break;
    case Addressing::OddEven:
      address = a & 0xFFFE;
      planes = s.mapMask32 & ((a & 1) ? 0xFF00FF00u : 0x00FF00FFu);
      break;
    default:
      address = a & 0xFFFF;
      planes = s.mapMask32;
      break;
  }
  uint32_t d = s.simpleWrite ? value * 0x01010101u : detail::writeValue(s, value);
  uint32_t& cell = s.vram[address];
  const uint32_t next = (cell & ~planes) | (d & planes);
  if (next == cell) return false;
  cell = next;
  return true;
}

}  // namespace pc::vgahw
