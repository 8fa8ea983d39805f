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
#include "pc/vga/vga_state.h"

namespace pc::vgahw {

namespace {

uint8_t rotateRight(uint8_t v, unsigned n) {
  n &= 7;
  return n ? uint8_t(v >> n | v << (8 - n)) : v;
}

uint32_t writeValue(const VgaState& s, uint8_t v) {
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
  return (d & bitMask) | (latch & ~bitMask);
}

}  // namespace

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

uint8_t readByte(VgaState& s, uint32_t offset) {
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
  uint32_t differ = (s.latch ^ expandPlanes(s.gc[2])) & expandPlanes(s.gc[7]);
  return uint8_t(~(differ | differ >> 8 | differ >> 16 | differ >> 24));
}

void writeByte(VgaState& s, uint32_t offset, uint8_t value) {
  uint32_t a = offset - s.windowStart;
  if (a >= s.windowSize) return;
  uint32_t address, planes;
  switch (s.writeAddressing) {
    case Addressing::Chain4:
      address = a & 0xFFFC;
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
  uint32_t d = s.simpleWrite ? value * 0x01010101u : writeValue(s, value);
  uint32_t& cell = s.vram[address];
  cell = (cell & ~planes) | (d & planes);
}

}  // namespace pc::vgahw
