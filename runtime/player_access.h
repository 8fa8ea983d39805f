// What both forms of the player link share: finding the resident player
// through the multiplex interrupt and reading and writing its block. Without
// a player every operation does nothing and every read gives 0.
#pragma once

#include <cstdint>

#include "pc/machine.h"
#include "runtime/player_block.h"

namespace runtime {

class PlayerAccess {
 public:
  explicit PlayerAccess(pc::Machine& machine) : machine_(machine) {}

  // Interrupt 2Fh with the query words; installed only when the player
  // answers AX = 0 and its two reply words. Returns whether it is there.
  bool findPlayer();
  bool present() const { return block_ != 0; }
  uint32_t blockAddress() const { return block_; }

  uint8_t playerMark(int k);
  uint8_t musicVolume();
  void setMusicVolume(uint8_t v);
  void signalAbort();
  // Channel ch started a note since the last read (the reader clears it).
  uint8_t takeNoteFlag(int ch);
  uint8_t channelCount();
  uint8_t instrument(int ch);
  uint16_t position();  // order x 64 + row

 protected:
  // The trace of a command issued. Command 2 comes several times a frame
  // from every frame loop: only the first of a row of them is traced.
  void traceCommand(uint16_t n, int form);
  pc::Machine& machine_;
  uint32_t block_ = 0;
  int lastCommand_ = -1;
};

}  // namespace runtime
