// A palette member (*.PAL): 256 VGA DAC entries of red, green and blue, one
// byte each of 6 significant bits, in entry order. Pictures, figures and the
// GI4 backgrounds carry one in the same layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace formats {

constexpr uint32_t kPaletteEntries = 256;
constexpr uint32_t kPaletteBytes = 3 * kPaletteEntries;
constexpr uint8_t kPaletteMaxLevel = 63;

// Empty when `size` bytes at `data` are a whole palette of 6-bit levels;
// otherwise what is wrong (the first bad entry). The DAC drops the top two
// bits, so a level above 63 shows, but as another colour than was meant.
std::string checkPalette(const uint8_t* data, size_t size);

}  // namespace formats
