// The credits part's palette operations. It runs without a frame timer, so
// these write the DAC directly: a retrace-timed linear fade between two
// palettes (and its forms to and from one colour), and the table-driven
// step that darkens the picture while the credits end.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace credits {

using Palette = std::array<uint8_t, 768>;

void writeDac(pc::Machine& machine, const uint8_t* source, int first, int count);
void readDac(pc::Machine& machine, uint8_t* dest, int first, int count);
// Waits out a retrace in progress, then for the start of the next one.
void waitNextRetrace(pc::Machine& machine);

// `steps` retraces (at most 64), each moving every component by
// (to - current) / d for d = steps ... 1, so the last lands on `to`.
void fadePalette(pc::Machine& machine, const Palette& from, const Palette& to, int steps);
void fadeToColour(pc::Machine& machine, const Palette& palette, uint8_t r, uint8_t g, uint8_t b,
                  int steps);
void fadeFromColour(pc::Machine& machine, const Palette& palette, uint8_t r, uint8_t g, uint8_t b,
                    int steps);

// One step of the ending, level 32 down to 1, on entries 1..255; written at
// once, without a retrace wait. Red must be at most 62 (workingPalette).
void exitFadeStep(pc::Machine& machine, Palette& palette, int level);

// The stored palette with every red of 63 lowered to 62, so that the exit
// fade's red index stays inside the divider table.
Palette workingPalette(const uint8_t* stored);

}  // namespace credits
