// The credits' word bitmaps, compiled into the credits program: 27 bitmaps
// back to back, each one bit per cell of the liquid's 160 x 85 height field
// (field row by row, least significant bit first), 1700 bytes. A set bit
// is a cell the word presses into the liquid.
#pragma once

#include <cstdint>

namespace formats {

constexpr int kCreditsWordCount = 27;
constexpr int kCreditsWordRows = 160, kCreditsWordCells = 85;
constexpr int kCreditsWordBits = kCreditsWordRows * kCreditsWordCells;
constexpr int kCreditsWordBytes = kCreditsWordBits / 8;
static_assert(kCreditsWordBits % 8 == 0);

// Bit `row * 85 + cell` of a bitmap.
constexpr int creditsWordBit(int row, int cell) { return row * kCreditsWordCells + cell; }
inline bool creditsWordBitSet(const uint8_t* bitmap, int bit) {
  return (bitmap[bit >> 3] & (1 << (bit & 7))) != 0;
}
inline void setCreditsWordBit(uint8_t* bitmap, int bit) {
  bitmap[bit >> 3] = uint8_t(bitmap[bit >> 3] | (1 << (bit & 7)));
}

}  // namespace formats
