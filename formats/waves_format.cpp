/*
 * Checks the waves' two tables. Both must have their exact size; the ring map's bytes are also
 * tested, as each is a ring number.
 */
#include "formats/waves_format.h"

namespace formats {
namespace {

std::string sizeError(const char* what, size_t size, uint32_t expected) {
  return std::string(what) + " of " + std::to_string(size) + " bytes, not " +
         std::to_string(expected);
}

}  // namespace

// The data goes unread, as no height is refused for its value.
std::string checkWavesHeights(const uint8_t*, size_t size) {
  if (size != kWavesHeightBytes) return sizeError("a height table", size, kWavesHeightBytes);
  return {};
}

std::string checkWavesMap(const uint8_t* data, size_t size) {
  if (size != kWavesMapBytes) return sizeError("a ring map", size, kWavesMapBytes);
  // Stops at the first ring above 127; byte 487 is reported as row 3, column 7.
  for (uint32_t i = 0; i < kWavesMapBytes; ++i)
    if (data[i] >= kWavesRings)
      return "row " + std::to_string(i / kWavesMapColumns) + " column " +
             std::to_string(i % kWavesMapColumns) + " names ring " + std::to_string(data[i]) +
             ", beyond the last (" + std::to_string(kWavesRings - 1) + ")";
  return {};
}

}  // namespace formats
