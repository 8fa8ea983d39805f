#include "credits/liquid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace credits {
namespace {

constexpr uint32_t kScreen = 0xA0000;

int16_t wrap16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// Rounded to the nearest integer, halves away from zero.
int nearest(double x) { return int(std::lround(x)); }

}  // namespace

void resetLiquid(Liquid& liquid) {
  std::fill(liquid.fields.begin(), liquid.fields.end(), int16_t(0));
  liquid.parity = 1;
  for (int j = 0; j < kFieldRows; ++j) liquid.tops[size_t(j)] = 63680 + 2 * j;
}

void fillBackground(Liquid& liquid) {
  for (int y = 0; y < kSkyRows; ++y)
    std::fill_n(liquid.background.begin() + y * 320, 320, uint8_t(y + 1));
}

void liquidStep(Liquid& liquid, int shift) {
  const int16_t* n = liquid.newest();
  int16_t* p = liquid.older();
  for (int r = 1; r < kFieldRows - 1; ++r) {
    for (int k = 1; k < kFieldCells - 1; ++k) {
      int i = r * kFieldCells + k;
      int16_t s = wrap16(n[i - kFieldCells] + n[i + kFieldCells] + n[i - 1] + n[i + 1]);
      int16_t v = wrap16((s >> 1) - p[i]);
      v = wrap16(v - (v >> shift));
      p[i] = v;
    }
  }
}

uint8_t skyColour(const Liquid& liquid, int offset) {
  int y = offset / 320;
  return y < kSkyRows ? liquid.background[size_t(offset)] : uint8_t(y + 1);
}

namespace {

// The liquid of every column into liquid.drawn; `firstRow` gets the highest
// row each column wrote (200: none).
void paintLiquid(Liquid& liquid, std::array<int16_t, kFieldRows>& firstRow) {
  const int16_t* field = liquid.newest();
  uint8_t* drawn = liquid.drawn.data();
  for (int j = 0; j < kFieldRows; ++j) {
    const int16_t* h = field + j * kFieldCells;
    int32_t pos = 63680 + 2 * j;
    int32_t horizon = 7;
    int colour = 200;
    for (int k = 0; k < kFieldCells; ++k, --colour) {
      horizon -= 8;
      int32_t d = h[k] - horizon;
      if (d <= 0) continue;
      horizon = h[k] | 7;
      // Nothing is painted above the top row; the liquid just ends there.
      for (; d > 0 && pos >= 0; d -= 8, pos -= 320) {
        drawn[pos] = uint8_t(colour);
        drawn[pos + 1] = uint8_t(colour);
      }
    }
    // `pos` lies on the row above the last one painted.
    liquid.paintedFirstRow[size_t(j)] = int16_t(pos < 0 ? 0 : pos / 320 + 1);
    int32_t last = pos;
    int32_t old = liquid.tops[size_t(j)];
    liquid.tops[size_t(j)] = pos;
    // The sky comes back where the liquid sank.
    for (int32_t at = pos; at > old; at -= 320) {
      drawn[at] = skyColour(liquid, at);
      drawn[at + 1] = skyColour(liquid, at + 1);
      last = at - 320;
    }
    firstRow[size_t(j)] = int16_t(last < 0 ? 0 : last / 320 + 1);
  }
}

}  // namespace

void renderLiquid(pc::Machine& pc, Liquid& liquid) {
  // Each column writes a run of rows from row 199 upwards (liquid, then the
  // sky where it sank), every pixel once; nothing in between is a poll
  // point, so the screen ends the same when the rows go out in runs.
  const int16_t* field = liquid.newest();
  std::array<int16_t, kFieldRows> firstRow;
  if (liquid.painted && liquid.tops == liquid.paintedTops &&
      std::equal(field, field + kFieldSize, liquid.paintedField.begin())) {
    // The same heights paint the same pixels and the tops stay: no sky to
    // bring back, the painted rows go out again as they were.
    firstRow = liquid.paintedFirstRow;
    // Nothing has touched video memory since those rows went out: they are
    // still there, and sending them again would change nothing.
    const uint64_t token = pc.vga().writeToken();
    if (token != pc::Vga::kNoWriteToken && token == liquid.sentToken) return;
  } else {
    paintLiquid(liquid, firstRow);
    std::copy(field, field + kFieldSize, liquid.paintedField.begin());
    liquid.paintedTops = liquid.tops;
    liquid.painted = true;
  }
  const uint8_t* drawn = liquid.drawn.data();
  // From the lowest first row down every column is written: whole rows, in
  // one transfer.
  const int full = *std::max_element(firstRow.begin(), firstRow.end());
  if (full < 200) {
    pc.writeBytes(kScreen + uint32_t(full * 320), drawn + full * 320, uint32_t((200 - full) * 320));
  }
  const int top = *std::min_element(firstRow.begin(), firstRow.end());
  for (int y = top; y < full; ++y) {
    for (int j = 0; j < kFieldRows;) {
      if (firstRow[size_t(j)] > y) {
        ++j;
        continue;
      }
      int end = j + 1;
      while (end < kFieldRows && firstRow[size_t(end)] <= y) ++end;
      const int32_t at = y * 320 + 2 * j;
      pc.writeBytes(kScreen + uint32_t(at), drawn + at, uint32_t(2 * (end - j)));
      j = end;
    }
  }
  liquid.sentToken = pc.vga().writeToken();
}

void fillBlock(Liquid& liquid, int row, int cell, int size, int16_t level) {
  int16_t* n = liquid.newest();
  for (int r = std::max(row, 0); r < row + size && r < kFieldRows - 2; ++r)
    for (int k = std::max(cell, 0); k < cell + size && k < kFieldCells - 2; ++k)
      n[r * kFieldCells + k] = level;
}

void stampBitmap(Liquid& liquid, int k, int16_t level) {
  if (!liquid.wordBitmaps || k < 0 || k >= liquid.wordCount) return;
  const uint8_t* bits = liquid.wordBitmaps + size_t(k) * formats::kCreditsWordBytes;
  int16_t* n = liquid.newest();
  for (int i = 0; i < kFieldSize; ++i)
    if (formats::creditsWordBitSet(bits, i)) n[i] = level;
}

uint32_t liquidRandom(Liquid& liquid, uint32_t n) {
  liquid.randomState = liquid.randomState * 0x08088405u + 1u;
  return (liquid.randomState >> 16) % n;
}

void randomDrop(Liquid& liquid, uint32_t n, int base) {
  int row = int(liquidRandom(liquid, 154)) + 3;
  int cell = int(liquidRandom(liquid, 79)) + 3;
  int size = int(liquidRandom(liquid, 10)) + 1;
  int level = int(liquidRandom(liquid, n)) + base;
  fillBlock(liquid, row, cell, size, int16_t(level));
}

int16_t sinkingLevel(int32_t tick) {
  int64_t v = 128 - (int64_t(tick) - 2040) * 384 / 210;
  return int16_t(uint16_t(uint64_t(v)));
}

void wanderingDent(Liquid& liquid, int32_t tick) {
  double a = double(tick - 790) / 770.0 * std::numbers::pi;
  fillBlock(liquid, 80 + nearest(60 * std::sin(6 * a)), 42 + nearest(32 * std::cos(a)), 3, -128);
}

void circlingBump(Liquid& liquid) {
  double a = liquid.circleCount / 20.0;
  fillBlock(liquid, 80 + nearest(60 * std::sin(a)), 42 + nearest(30 * std::cos(a)), 3, 128);
  liquid.circleCount = wrap16(liquid.circleCount + 1);
}

void twoCircles(Liquid& liquid) {
  circlingBump(liquid);
  double b = -liquid.counterCount / 20.0;
  double e = -liquid.counterCount / 120.0;
  fillBlock(liquid, 80 + nearest(60 * std::sin(b)), 42 + nearest(32 * std::cos(e)), 3, -128);
  liquid.counterCount = wrap16(liquid.counterCount + 1);
}

}  // namespace credits
