// The intro's title pictures (PRESEN00.PIX, PRESEN01.PIX): 320 x 100 chunky
// pixels, row by row, each row shown four scan lines high, of colours 0 ... 7
// (0 is open water, where only the ripples show). Their palette members
// (PRESEN0k.PAL) are whole palettes, of which the intro reads the first
// eight entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace formats {

constexpr int kIntroTitleWidth = 320, kIntroTitleRows = 100;
constexpr uint32_t kIntroTitleBytes = uint32_t(kIntroTitleWidth * kIntroTitleRows);
constexpr uint32_t kIntroTitleColours = 8;
constexpr uint32_t kIntroTitleColourBytes = 3 * kIntroTitleColours;

// Empty when the bytes are a whole title of colours 0 ... 7; otherwise
// what is wrong (the first pixel of another colour).
std::string checkIntroTitle(const uint8_t* data, size_t size);

}  // namespace formats
