// The instruments of the three modules, synthesised here: drums from swept
// sines and shaped noise, tonal instruments additively with loops that hold
// a whole number of cycles of every partial, so they loop without a click.
// Every sample plays at its base pitch at ProTracker note C-3 (period 214,
// 16574 Hz on a PAL machine).
#pragma once

#include <vector>

#include "content/module_writer.h"

namespace content {

constexpr double kSampleRate = 16574.0;

// Sample numbers (1-based, as the module numbers them). The rubber figures
// react to 8 (kick) and 19 (clap).
enum Instrument : int {
  kBass = 1,
  kSubBass = 2,
  kPadMajor = 3,
  kPadMinor = 4,
  kLead = 5,
  kPluck = 6,
  kBell = 7,
  kKick = 8,
  kSnare = 9,
  kClosedHat = 10,
  kOpenHat = 11,
  kCrash = 12,
  kTom = 13,
  kChoir = 14,
  kRiser = 15,
  kSquareBass = 16,
  kFlute = 17,
  kShaker = 18,
  kClap = 19,
  kInstrumentCount = 19,
};

// MIDI note that sounds when the instrument is played at C-3.
int instrumentBaseNote(int instrument);

// All instruments, sample k at index k - 1. Deterministic.
std::vector<ModSample> synthesiseInstruments();

}  // namespace content
