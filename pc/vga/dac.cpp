// DAC (colour look-up table, 256 entries of three 6-bit components):
//   3C6h pixel mask (ANDed with every index), 3C7h write: read index /
//   read: state (0 after a write index, 3 after a read index), 3C8h write
//   index (read back), 3C9h data: red, green, blue, then the index moves on.
//   Reads and writes keep their own index and component count; a written
//   entry changes once all three components have arrived.
#include "pc/vga/vga_state.h"

namespace pc::vgahw {

void writeDacPort(VgaState& s, uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C6:
      s.dacMask = value;
      rebuildColours(s);
      break;
    case 0x3C7:
      s.dacReadIndex = value;
      s.dacReadComponent = 0;
      s.dacState = 3;
      break;
    case 0x3C8:
      s.dacWriteIndex = value;
      s.dacWriteComponent = 0;
      s.dacState = 0;
      break;
    case 0x3C9:
      s.dacPending[s.dacWriteComponent++] = value & 0x3F;
      if (s.dacWriteComponent == 3) {
        uint8_t* e = &s.dac[s.dacWriteIndex * 3u];
        if (e[0] != s.dacPending[0] || e[1] != s.dacPending[1] || e[2] != s.dacPending[2]) {
          e[0] = s.dacPending[0];
          e[1] = s.dacPending[1];
          e[2] = s.dacPending[2];
          ++s.dacSerial;
        }
        s.dacWriteComponent = 0;
        ++s.dacWriteIndex;
      }
      break;
    default:
      break;
  }
}

uint8_t readDacPort(VgaState& s, uint16_t port) {
  switch (port) {
    case 0x3C6:
      return s.dacMask;
    case 0x3C7:
      return s.dacState;
    case 0x3C8:
      return s.dacWriteIndex;
    case 0x3C9: {
      uint8_t v = s.dac[s.dacReadIndex * 3u + s.dacReadComponent];
      if (++s.dacReadComponent == 3) {
        s.dacReadComponent = 0;
        ++s.dacReadIndex;
      }
      return v;
    }
    default:
      return 0xFF;
  }
}

}  // namespace pc::vgahw
