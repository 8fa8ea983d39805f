// Sequencer (3C4h index, 3C5h data):
//   00h reset, 01h clocking mode (bit 0 eight-dot characters, bit 3 half dot
//   clock, bit 5 screen off), 02h map mask (planes a CPU write reaches),
//   03h character map select (the two text fonts in plane 2), 04h memory
//   mode (bit 2 sequential instead of odd/even, bit 3 chain-4).
#include "pc/vga/vga_state.h"

namespace pc::vgahw {

void writeSequencer(VgaState& s, uint8_t index, uint8_t value) {
  index &= 7;
  if (index > 4) return;
  s.seq[index] = value;
  if (index == 2 || index == 4) updateAccess(s);
}

}  // namespace pc::vgahw
