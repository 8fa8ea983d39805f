/*
 * Checks a remap table's size, then each pixel's row and column byte in screen order, stopping at
 * the first pair outside the grid.
 */
#include "formats/plasma_remap_format.h"

namespace formats {

std::string checkRemap(const uint8_t* data, size_t size) {
  if (size != kRemapBytes)
    return "a remap table of " + std::to_string(size) + " bytes, not " +
           std::to_string(kRemapBytes);
  for (uint32_t p = 0; p < kRemapPixels; ++p) {
    const uint32_t row = data[2 * p], column = data[2 * p + 1];
    // The limits differ on purpose: column 100 passes, as the next row's first cell, but row 100
    // doesn't.
    if (row >= kRemapGrid || column > kRemapMaxColumn)
      return "pixel (" + std::to_string(p % 320) + ", " + std::to_string(p / 320) +
             ") names cell row " + std::to_string(row) + " column " + std::to_string(column) +
             ", outside the grid";
  }
  return {};
}

}  // namespace formats
