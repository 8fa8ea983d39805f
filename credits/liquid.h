// The liquid: two height fields of 160 rows x 85 cells rippled by a damped
// wave step and drawn as a landscape seen from the front, one row of the
// field per two-pixel screen column, over a sky of colour bands that the
// background picture holds (and the terminal writes its letters into).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/credits_words_format.h"
#include "pc/machine.h"
#include "pc/vga/vga.h"

namespace credits {

constexpr int kFieldRows = 160;
constexpr int kFieldCells = 85;
constexpr int kFieldSize = kFieldRows * kFieldCells;
// A word bitmap covers the field bit for cell.
static_assert(kFieldRows == formats::kCreditsWordRows && kFieldCells == formats::kCreditsWordCells);
constexpr int kSkyRows = 115;  // rows 0..114 of the screen: the background picture

struct Liquid {
  // Field 0 then field 1; `parity` names the one with the newest heights.
  std::vector<int16_t> fields = std::vector<int16_t>(2 * kFieldSize, 0);
  int parity = 1;
  // Per two-pixel column, the screen offset of the row just above the
  // liquid. Row -1 (offset < 0) when the liquid reaches the top row.
  std::array<int32_t, kFieldRows> tops{};
  std::vector<uint8_t> background = std::vector<uint8_t>(kSkyRows * 320, 0);
  // What renderLiquid draws, screen-sized: it paints column by column here
  // and then sends each row to the screen in runs.
  std::vector<uint8_t> drawn = std::vector<uint8_t>(320 * 200, 0);
  // The heights and tops `drawn` was last painted from, and the first row
  // the liquid covers in each column then: a pass that finds them unchanged
  // (most passes take no step) sends the same rows without painting again.
  std::vector<int16_t> paintedField = std::vector<int16_t>(kFieldSize, 0);
  std::array<int32_t, kFieldRows> paintedTops{};
  std::array<int16_t, kFieldRows> paintedFirstRow{};
  bool painted = false;
  // Where each column's run of liquid starts a new colour, by liquid row
  // (0 = row 199): painting's scratch, rows 0..200.
  std::vector<uint8_t> runStarts = std::vector<uint8_t>(201 * 320, 0);
  // The VGA's write token right after `drawn` last went to the screen (or
  // after the terminal's last pixel), and what video memory holds since:
  // from row `knownFrom[x]` down, byte x of every row is `onScreen`'s. While
  // the token stays, a byte equal to it need not be sent again.
  uint64_t sentToken = pc::Vga::kNoWriteToken;
  std::vector<uint8_t> onScreen = std::vector<uint8_t>(320 * 200, 0);
  std::vector<uint8_t> knownFrom = std::vector<uint8_t>(320, 200);
  uint32_t randomState = 0;
  int16_t circleCount = 0;
  int16_t counterCount = 0;
  const uint8_t* wordBitmaps = nullptr;  // 27 x 1700 bytes
  int wordCount = 0;

  int16_t* newest() { return fields.data() + (parity ? kFieldSize : 0); }
  int16_t* older() { return fields.data() + (parity ? 0 : kFieldSize); }
};

// Zero heights, column tops on row 199.
void resetLiquid(Liquid& liquid);
void fillBackground(Liquid& liquid);
// One step from the newest field into the other; the caller flips parity.
void liquidStep(Liquid& liquid, int shift);
void renderLiquid(pc::Machine& machine, Liquid& liquid);
// The sky's colour on screen row y: the background picture above row 115,
// the flat liquid's band (y + 1) below it.
uint8_t skyColour(const Liquid& liquid, int offset);
// Pixels of another drawer (the terminal) straight onto the screen, with
// nothing else between them: they keep the liquid's record of what video
// memory holds when it was right as they began.
class ScreenPixels {
 public:
  ScreenPixels(pc::Machine& machine, Liquid& liquid);
  ~ScreenPixels();
  ScreenPixels(const ScreenPixels&) = delete;
  ScreenPixels& operator=(const ScreenPixels&) = delete;
  // Pixel (x, y), inside the screen.
  void put(int x, int y, uint8_t colour) {
    const int32_t offset = y * 320 + x;
    pc_.write8(0xA0000 + uint32_t(offset), colour);
    if (known_ && y >= liquid_.knownFrom[size_t(x)]) liquid_.onScreen[size_t(offset)] = colour;
  }

 private:
  pc::Machine& pc_;
  Liquid& liquid_;
  bool known_;
};

void fillBlock(Liquid& liquid, int row, int cell, int size, int16_t level);
void stampBitmap(Liquid& liquid, int k, int16_t level);

// (state >> 16) mod n after state := state x 08088405h + 1.
uint32_t liquidRandom(Liquid& liquid, uint32_t n);
void randomDrop(Liquid& liquid, uint32_t n, int base);
int16_t sinkingLevel(int32_t tick);
void wanderingDent(Liquid& liquid, int32_t tick);
void circlingBump(Liquid& liquid);
void twoCircles(Liquid& liquid);

}  // namespace credits
