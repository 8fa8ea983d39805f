// lumenf.005, the credits part: a 16-bit real-mode program in chained mode
// 13h, paced by the resident player's tick counter. A script of 42 entries
// says what is pressed into the liquid and how viscous it is; four phases
// start the text terminal. Space or ESC (or the last entry) ends it with a
// 32-pass fade of picture and music.
#pragma once

#include <cstdint>
#include <string>

#include "credits/liquid.h"
#include "credits/palette_fades.h"
#include "credits/terminal.h"
#include "pc/machine.h"
#include "runtime/player_link16.h"

namespace credits {

struct Pacing {
  int window = 1;  // ticks
  int count = 2;   // liquid steps at most per window + 1 ticks
};
// The first argument, converted as a decimal number (non-numbers are 0).
Pacing pacingFor(const std::string& argument);

// CPU time of one pass of the main loop (liquid step and drawing on a 386),
// charged in both clocks.
constexpr pc::Time kPassTime = 3 * pc::kMillisecond;

struct Credits {
  explicit Credits(pc::Machine& machine) : machine(machine), player(machine) {}
  pc::Machine& machine;
  runtime::PlayerLink16 player;
  Liquid liquid;
  Terminal terminal;
  Palette working{};
  Pacing pacing;
  int32_t lastTick = -1;
  uint16_t inWindow = 0;
  uint8_t entry = 0;
  uint8_t phase = 0;
  uint8_t shift = 4;
  uint16_t frame = 1;
  bool ending = false;
  bool aborted = false;
  uint8_t fadeLevel = 32;
  uint8_t volume = 0;
  uint32_t tick = 0;  // the tick counter as this pass read it
  uint64_t passes = 0;

  TerminalScreen screen() { return {machine, liquid, terminal}; }
};

// Start-up: the viscosity's pacing, mode 13h, the inherited picture faded to
// white and the switch to chained mode, the liquid and the terminal with
// their stored data; false when no player is resident (exit code 1).
bool startUp(Credits& c, const std::string& argument);
// With the player found: the liquid's first picture, the module started
// (commands 0 and 3), pending keys dropped, the fade in from white, the
// script at its first entry.
void startShow(Credits& c);
// One pass of the main loop; false once the ending fade is done.
bool runPass(Credits& c);
void shutDown(Credits& c);

int main(pc::Program& program);

}  // namespace credits
