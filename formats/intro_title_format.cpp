/*
 * Checks a title picture's length first, since the pixel loop reads a fixed number of bytes, then
 * reports the first colour out of range.
 */
#include "formats/intro_title_format.h"

namespace formats {

std::string checkIntroTitle(const uint8_t* data, size_t size) {
  if (size != kIntroTitleBytes)
    return "a title of " + std::to_string(size) + " bytes, not " + std::to_string(kIntroTitleBytes);
  // Index 325 is reported as pixel (5, 1).
  for (uint32_t i = 0; i < kIntroTitleBytes; ++i)
    if (data[i] >= kIntroTitleColours)
      return "pixel (" + std::to_string(i % kIntroTitleWidth) + ", " +
             std::to_string(i / kIntroTitleWidth) + ") has colour " + std::to_string(data[i]) +
             ", beyond the eight";
  return {};
}

}  // namespace formats
