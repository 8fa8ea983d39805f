/*
 * Refuses any size but 768, then scans the levels in order and names the first above 63 by its
 * entry: byte 767 is in entry 255.
 */
#include "formats/palette_format.h"

namespace formats {

std::string checkPalette(const uint8_t* data, size_t size) {
  if (size != kPaletteBytes)
    return "a palette of " + std::to_string(size) + " bytes, not " + std::to_string(kPaletteBytes);
  for (size_t i = 0; i < size; ++i)
    if (data[i] > kPaletteMaxLevel)
      return "entry " + std::to_string(i / 3) + " has level " + std::to_string(data[i]) +
             ", above " + std::to_string(kPaletteMaxLevel);
  return {};
}

}  // namespace formats
