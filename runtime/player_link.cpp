/*
 * Sends commands to the resident player through a far pointer in its block, then waits on it by
 * repeating command 2 until the tick counter or a mark in that block moves on. With block_ at 0
 * nothing is sent or waited for.
 */
#include "runtime/player_link.h"

namespace runtime {

void PlayerLink::playerCommand(uint16_t n) {
  if (!block_) return;
  traceCommand(n, 32);
  uint32_t at = block_ + kBlockCommand32;
  // Offset word first, segment word after it.
  pc::FarPtr routine{machine_.read16(at + 2), machine_.read16(at)};
  pc::Regs regs;
  regs.setAx(n);
  machine_.farCall(routine, regs);
}

uint32_t PlayerLink::playerTicks() { return block_ ? machine_.read32(block_ + kBlockTicks) : 0; }

void PlayerLink::restartTicks() {
  if (!block_) return;
  machine_.write32(block_ + kBlockTicks, 0);
  for (;;) {
    playerCommand(2);
    if (playerTicks() >= 25) break;
    machine_.idle();
  }
  machine_.write32(block_ + kBlockTicks, 0);
}

void PlayerLink::jumpUnlessMark(int k, uint16_t target) {
  if (!block_) return;
  if (playerMark(k) == 0) {
    machine_.write8(block_ + kBlockJumpRequest, 1);
    // A target of 083Ch is stored as 08h and 3Ch.
    machine_.write8(block_ + kBlockJumpHigh, uint8_t(target >> 8));
    machine_.write8(block_ + kBlockJumpLow, uint8_t(target));
  }
  for (;;) {
    playerCommand(2);
    if (playerMark(k + 1) != 0) break;
    machine_.idle();
  }
}

}  // namespace runtime
