// The title pictures in water: an 80 x 100 water surface ripples over the
// two title pictures. Each pixel holds the water level in its high five bits
// and the picture's colour in its low three; the palette decides how much
// of the picture shows through. 654 steps of at least four frames, in eight
// phases, ending on the second picture still, rows doubled, on page 3.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "intro/intro_part.h"

namespace intro {

// The working block's layout.
constexpr uint32_t kWaterBlock = 68632;
constexpr uint32_t kPicture0 = 0, kPicture1 = 32000;
constexpr uint32_t kRampPalette = 64000;
constexpr uint32_t kBlendPalette0 = 64768, kBlendPalette1 = 65536;
constexpr uint32_t kFullPalette0 = 66304, kFullPalette1 = 67072;
constexpr uint32_t kEightColours = 67840;
constexpr uint32_t kTiledPalette = 67864;

// A height field: 102 rows of 82 signed 32-bit heights, a border of zeros
// around the 80 x 100 water cells (columns 1..80, rows 1..100).
constexpr int kFieldColumns = 82, kFieldRows = 102;
constexpr uint32_t kFieldBytes = kFieldColumns * kFieldRows * 4;

int32_t heightAt(const uint8_t* field, int x, int y);
void setHeight(uint8_t* field, int x, int y, int32_t h);

void buildRampPalette(uint8_t* palette);
// `eight`: the picture's colours 0..7 (24 bytes).
void buildBlendPalette(uint8_t* palette, const uint8_t* eight);
void buildFullPalette(uint8_t* palette, const uint8_t* eight);
void buildTiledPalette(uint8_t* palette, const uint8_t* eight);

// A patch of a cosine grid written into the field (cell coordinates enter
// as they are, not relative to the centre).
void dropBump(uint8_t* field, const runtime::CosTable& cos, int cx, int cy, int amplitude, int rx,
              int ry);
// The next heights into `previous`; the caller swaps the fields.
void rippleStep(const uint8_t* current, uint8_t* previous, bool damped);
// The water level (|h| with the low three bits dropped, 31 from 256 on) of
// a height.
inline uint8_t waterLevel(int32_t h) {
  uint32_t l = h < 0 ? 0u - uint32_t(h) : uint32_t(h);
  return uint8_t(l >= 256 ? 0xF8 : l & 0xF8);
}
// The levels the water has written into the two pages, as the program
// keeps them: byte q of a cell's word is plane q's level. Both pages start
// at level 0 everywhere (the screen is cleared and only the pictures' three
// bits are written), and only renderHeights writes the high bits after.
struct WrittenLevels {
  std::vector<uint32_t> cells = std::vector<uint32_t>(2 * 8000, 0);  // page 0, then page 1
};

// The levels of `field` into the high five bits of page `page` (0 or 1,
// 8000 bytes a plane): all planes, or planes 0 and 2 (parity 0) or 1 and 3.
// With `written`, a cell whose level stands in every plane drawn is left
// alone (writing it would store what is there), and `written` follows.
void renderHeights(pc::Machine& m, const uint8_t* field, uint32_t page, bool allPlanes, int parity,
                   WrittenLevels* written = nullptr);

// The running simulation: the two fields, the pages and the step counter.
struct WaterRun {
  IntroPart& part;
  uint8_t* block;           // the working block
  uint32_t fieldA, fieldB;  // fieldB is "the second height field"
  uint32_t current, previous;
  int parity = 0;
  uint32_t pageDrawn = 0, pageShown = 0;
  int step = 0;
  WrittenLevels written{};

  uint8_t* field(uint32_t linear);
  void palette(uint32_t offset);
  // Steps until the counter reaches target; true when a key stopped them.
  bool runSteps(int target, bool damped);
};

void titleWater(IntroPart& part);

}  // namespace intro
