// The credits script (42 entries: the liquid's damping shift, the routine
// run after every liquid step, the last tick of the entry) and the four
// phases that start the text terminal.
#pragma once

#include <cstdint>

namespace credits {

struct Credits;
using Routine = void (*)(Credits&);

struct ScriptEntry {
  uint8_t shift;
  Routine routine;
  uint32_t until;  // current while the tick counter is at most this
};
constexpr int kScriptEntries = 42;
extern const ScriptEntry kScript[kScriptEntries];

struct PhaseEntry {
  Routine enter, frame, leave;
  uint32_t end;
};
constexpr int kPhases = 4;
extern const PhaseEntry kPhaseTable[kPhases];

// Entry 41: the ending starts and the music is silenced, at every step.
void endCredits(Credits& c);

}  // namespace credits
