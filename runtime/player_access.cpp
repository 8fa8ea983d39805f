/*
 * Finds the resident music player through interrupt 2Fh and then reads and writes its block
 * directly in machine memory. findPlayer must succeed first: it sets the block address that the
 * other accessors test before touching memory.
 */
#include "runtime/player_access.h"

namespace runtime {

void PlayerAccess::traceCommand(uint16_t n, int form) {
  // For the commands 2, 2, 5, 2 the first, third and fourth are traced.
  if (n != 2 || lastCommand_ != 2)
    machine_.trace("command", {{"n", int64_t(n)}, {"form", int64_t(form)}});
  lastCommand_ = n;
}

bool PlayerAccess::findPlayer() {
  // Cleared first, so a failed search also forgets a player found earlier.
  block_ = 0;
  pc::Regs regs;
  regs.setAx(kPlayerQueryAx);
  regs.setBx(kPlayerQueryBx);
  regs.setCx(kPlayerQueryCx);
  regs.es = 0;
  regs.setDi(0);
  machine_.interrupt(0x2F, regs);
  if (regs.ax() != 0 || regs.bx() != kPlayerReplyBx || regs.cx() != kPlayerReplyCx) return false;
  // ES:DI points 4 bytes past the far pointer to the block.
  uint32_t at = uint32_t(regs.es) * 16u + uint16_t(regs.di() - 4);
  // The offset word comes first in memory, the segment second: with ES:DI = 2000h:0104h they are
  // read at 20100h and 20102h.
  pc::FarPtr p{machine_.read16(at + 2), machine_.read16(at)};
  block_ = p.linear();
  return block_ != 0;
}

uint8_t PlayerAccess::playerMark(int k) {
  if (!block_ || k < 0 || k >= kMarkCount) return 0;
  return machine_.read8(block_ + kBlockMarks + uint32_t(k));
}

uint8_t PlayerAccess::musicVolume() { return block_ ? machine_.read8(block_ + kBlockVolume) : 0; }

void PlayerAccess::setMusicVolume(uint8_t v) {
  if (block_) machine_.write8(block_ + kBlockVolume, v);
}

void PlayerAccess::signalAbort() {
  if (block_) machine_.write8(block_ + kBlockAbort, 1);
}

uint8_t PlayerAccess::takeNoteFlag(int ch) {
  if (!block_ || ch < 0 || ch >= 32) return 0;
  uint8_t v = machine_.read8(block_ + kBlockNoteFlags + uint32_t(ch));
  machine_.write8(block_ + kBlockNoteFlags + uint32_t(ch), 0);
  return v;
}

uint8_t PlayerAccess::channelCount() {
  return block_ ? machine_.read8(block_ + kBlockChannels) : 0;
}

uint8_t PlayerAccess::instrument(int ch) {
  if (!block_ || ch < 0 || ch >= 32) return 0;
  return machine_.read8(block_ + kBlockInstruments + 4u * uint32_t(ch));
}

uint16_t PlayerAccess::position() {
  if (!block_) return 0;
  // Order 3, row 10 gives 3 * 64 + 10 = 202.
  return uint16_t(machine_.read8(block_ + kBlockOrder) * 64 + machine_.read8(block_ + kBlockRow));
}

}  // namespace runtime
