// The effect runtime of the 32-bit show programs (intro part, main part):
// one object per run holding the memory regions, the archive, the frame
// timer, the keyboard handler, the player link, the random generator and
// cosTable, with the start-up and shutdown order every show program follows
// and the one fatal-error routine.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "runtime/archive.h"
#include "runtime/cos_table.h"
#include "runtime/files.h"
#include "runtime/frame_timer.h"
#include "runtime/keyboard.h"
#include "runtime/memory.h"
#include "runtime/player_link.h"
#include "runtime/random.h"

namespace runtime {

// The polls of a catch-up (see Runtime::pollPlayer): 25 commands, 1.25 ms
// of virtual time at 50 us each.
constexpr int kCatchUpPolls = 25;

class Runtime {
 public:
  // Takes over the regions the extender hands over; nothing is installed yet.
  explicit Runtime(pc::Machine& machine);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Start-up: the transfer buffer, the archive "lumenf.exe", cosTable, the
  // keyboard handler, the player link and videoBase, in that order.
  void startUp();
  // After the part's own start-up: the show takes over the timer (command
  // 1) and starts the frame timer.
  void takeOverTimer();
  // The shutdown: after an ESC the player is told and text mode returns;
  // the queued palette and start address reach the hardware; timer,
  // keyboard and DOS clock are given back.
  void shutDown();
  // Restores the machine, prints the banner, a rule and the message (each
  // line ending LF CR) and leaves the program with exit code 1.
  [[noreturn]] void panic(const std::string& message);

  // Shorthands of the services the effects use most.
  MemoryMark markMemory() const { return memory.markMemory(); }
  void releaseMemory(MemoryMark mark) { memory.releaseMemory(mark); }
  uint32_t allocPreferHigh(uint32_t size) { return memory.allocPreferHigh(size); }
  // allocPreferHigh, and panic(message) when there is no room.
  uint32_t allocOrPanic(uint32_t size, const std::string& message);
  uint32_t loadFile(const std::string& name, uint32_t destLinear, uint32_t maxBytes) {
    return archive.loadFile(name, destLinear, maxBytes);
  }
  uint32_t loadFile(const std::string& name, uint8_t* dest, uint32_t maxBytes) {
    return archive.loadFile(name, dest, maxBytes);
  }
  uint32_t waitFrames(uint32_t n) { return timer.waitFrames(n); }
  void playerCommand(uint16_t n) { player.playerCommand(n); }
  // `times` polls of the player (a poll is one playerCommand(2)): while a
  // program owns the timer, the music only moves on when it is polled.
  // Around a set-up, a load or a hand-over the parts poll kCatchUpPolls
  // times in a row, so the ticks that came due meanwhile are played.
  void pollPlayer(int times) {
    for (int i = 0; i < times; ++i) player.playerCommand(2);
  }
  // A host view of a buffer in RAM.
  uint8_t* ram(uint32_t linear, uint32_t bytes) { return machine.ram(linear, bytes); }

  pc::Machine& machine;
  Memory memory;
  Files files;
  Archive archive;
  CosTable cosTable{};
  uint8_t stopKey = 0;  // 0 running, 1 ESC, 39h Space (set by the keyboard handler)
  Keyboard keyboard;
  PlayerLink player;
  FrameTimer timer;
  Random rng;
  uint32_t videoBase = 0;  // linear address of VGA memory, set by startUp
};

extern const char kPanicBanner[];

}  // namespace runtime
