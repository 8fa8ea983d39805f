// Graphics controller (3CEh index, 3CFh data):
//   00h set/reset, 01h enable set/reset, 02h colour compare, 03h data rotate
//   (bits 0-2 count, bits 3-4 logic: replace, AND, OR, XOR), 04h read map
//   select, 05h mode (bits 0-1 write mode, bit 3 read mode, bit 4 host
//   odd/even, bit 6 256-colour shift), 06h miscellaneous (bit 0 graphics,
//   bits 2-3 memory map: A0000h 128K, A0000h 64K, B0000h 32K, B8000h 32K),
//   07h colour don't care, 08h bit mask.
#include "pc/vga/vga_state.h"

namespace pc::vgahw {

void writeGraphics(VgaState& s, uint8_t index, uint8_t value) {
  index &= 15;
  if (index > 8) return;
  s.gc[index] = value;
  switch (index) {
    case 0:
    case 1:
    case 3:
    case 5:
    case 6:
    case 8:
      updateAccess(s);
      break;
    default:
      break;
  }
}

}  // namespace pc::vgahw
