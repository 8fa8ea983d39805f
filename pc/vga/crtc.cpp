// CRT controller (3D4h index, 3D5h data; 3B4h/3B5h when misc output bit 0
// selects the monochrome addresses):
//   01h horizontal display end (characters a line), 07h overflow (bit 1
//   vertical display end bit 8, bit 4 line compare bit 8, bit 6 vertical
//   display end bit 9), 08h preset row scan (bits 0-4), 09h maximum scan line
//   (bits 0-4, bit 6 line compare bit 9, bit 7 double scan), 0Ah/0Bh cursor
//   start/end (0Ah bit 5 hides it), 0Ch/0Dh start address, 0Eh/0Fh cursor
//   location, 11h bit 7 write-protects 00h-07h (except line compare bit 8),
//   12h vertical display end, 13h offset (row pitch in words), 14h underline
//   location (bit 6 doubleword addressing), 17h mode control (bit 0/1 the
//   CGA/Hercules row-scan substitutions, bit 5 word-mode wrap bit, bit 6
//   byte mode), 18h line compare.
//   The start address and preset row scan take effect at the next frame.
#include "pc/vga/vga_state.h"

namespace pc::vgahw {

void writeCrtc(VgaState& s, uint8_t index, uint8_t value) {
  if (index > 0x18) return;
  if (index <= 7 && (s.crtc[0x11] & 0x80)) {
    if (index == 7) s.crtc[7] = (s.crtc[7] & ~0x10) | (value & 0x10);
    return;
  }
  s.crtc[index] = value;
}

}  // namespace pc::vgahw
