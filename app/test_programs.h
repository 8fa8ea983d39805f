// Diagnostic programs for the tests and for people checking a build:
// registered next to the show's programs, run with --program.
//
// testpic.exe draws a test picture in mode 13h: eight columns of 40 dots by
// four rows of 50 lines, block (c, r) in colour 1 + c + 8r, whose DAC entry
// is red (c & 1), green (c & 2), blue (c & 4) at the level 16(r + 1) - 1
// (6-bit) for each component that is on; colour 0 (black) everywhere else.
#pragma once

#include <cstdint>

#include "pc/dos/dos.h"

namespace app {

void registerTestPrograms(pc::Dos& dos);

// The 6-bit DAC entry of the test picture's colour `index`, and the colour
// index of dot (x, y) of the 320x200 picture.
void testPictureRgb(int index, uint8_t rgb[3]);
int testPictureIndex(int x, int y);

}  // namespace app
