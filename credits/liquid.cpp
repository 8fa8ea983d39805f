#include "credits/liquid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace credits {
namespace {

// Row b, lane e: all ones when bit e of b is set.
struct BitMasks {
  int16_t rows[256][8];
  constexpr BitMasks() : rows{} {
    for (int b = 0; b < 256; ++b)
      for (int e = 0; e < 8; ++e) rows[b][e] = int16_t((b >> e) & 1 ? -1 : 0);
  }
};
constexpr BitMasks kBitMasks;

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

namespace {

// One row's interior cells: 16-bit sums and differences that wrap, as the
// 386 computes them, in lanes the compiler can take eight at a time.
template <int cells>
void stepCells(const int16_t* __restrict up, const int16_t* __restrict row,
               const int16_t* __restrict down, int16_t* __restrict older, int shift) {
  for (int k = 0; k < cells; ++k) {
    const uint16_t s =
        uint16_t(uint16_t(up[k]) + uint16_t(down[k]) + uint16_t(row[k - 1]) + uint16_t(row[k + 1]));
    const int16_t v = int16_t(uint16_t((int16_t(s) >> 1)) - uint16_t(older[k]));
    older[k] = int16_t(uint16_t(v) - uint16_t(v >> shift));
  }
}

}  // namespace

void liquidStep(Liquid& liquid, int shift) {
  const int16_t* n = liquid.newest();
  int16_t* p = liquid.older();
  // 83 interior cells a row: 80 in a loop of a fixed length a multiple of
  // the vector width, then the last three.
  constexpr int kBulk = 80;
  for (int r = 1; r < kFieldRows - 1; ++r) {
    const int i = r * kFieldCells + 1;
    stepCells<kBulk>(n + i - kFieldCells, n + i, n + i + kFieldCells, p + i, shift);
    stepCells<kFieldCells - 2 - kBulk>(n + i + kBulk - kFieldCells, n + i + kBulk,
                                       n + i + kBulk + kFieldCells, p + i + kBulk, shift);
  }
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
  // Eight cells a bitmap byte, bit 0 first; a set bit selects the level
  // through a mask of the byte's table row, without a branch.
  for (int b = 0; b < kFieldSize / 8; ++b) {
    const int16_t* pick = kBitMasks.rows[bits[b]];
    int16_t* cell = n + 8 * b;
    for (int e = 0; e < 8; ++e) cell[e] = int16_t((cell[e] & ~pick[e]) | (level & pick[e]));
  }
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
