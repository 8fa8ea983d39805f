/*
 * Passes the command number as a stack word and reads the tick counter in two halves.
 */
#include "runtime/player_link16.h"

namespace runtime {

void PlayerLink16::playerCommand(uint16_t n) {
  if (!block_) return;
  traceCommand(n, 16);
  uint32_t at = block_ + kBlockCommand16;
  pc::FarPtr routine{machine_.read16(at + 2), machine_.read16(at)};
  pc::Regs regs;
  regs.stackWord = n;
  machine_.farCall(routine, regs);
}

uint32_t PlayerLink16::playerTicks() {
  if (!block_) return 0;
  // A tick between the reads could turn 0000FFFFh into 0001FFFFh; the caller's interrupt state is
  // put back.
  bool wasOn = machine_.interruptsEnabled();
  machine_.cli();
  uint32_t lo = machine_.read16(block_ + kBlockTicks);
  uint32_t hi = machine_.read16(block_ + kBlockTicks + 2);
  if (wasOn) machine_.sti();
  return lo | hi << 16;
}

}  // namespace runtime
