// The credits part's link to the resident music player, the 16-bit form:
// the command number is pushed as a stack word before a far call to the
// pointer at 0121h, and the tick counter is read as two words with
// interrupts off. Usable without the rest of the runtime.
#pragma once

#include "runtime/player_access.h"

namespace runtime {

class PlayerLink16 : public PlayerAccess {
 public:
  using PlayerAccess::PlayerAccess;
  void playerCommand(uint16_t n);
  uint32_t playerTicks();
};

}  // namespace runtime
