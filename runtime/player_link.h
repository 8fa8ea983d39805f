// The 32-bit show programs' link to the resident music player: commands by
// a real-mode far call with the command in AX, the tick counter, the music
// marks and the jump request.
#pragma once

#include "runtime/player_access.h"

namespace runtime {

class PlayerLink : public PlayerAccess {
 public:
  using PlayerAccess::PlayerAccess;

  // 0 the music plays unaided, 1 the show owns the timer and calls 2 every
  // frame, 2 music, counter and marks advance, 3 this part's music starts.
  void playerCommand(uint16_t n);
  uint32_t playerTicks();
  // Counter to 0, command 2 until it reaches 25, counter to 0 again.
  void restartTicks();
  // Unless mark k is set, ask for a jump to target (order << 8 | row); then
  // command 2 until mark k + 1 is set.
  void jumpUnlessMark(int k, uint16_t target);
};

}  // namespace runtime
