// A planar background (*.GI4): a palette, then a 320x200 picture split into
// the four VGA planes as unchained mode 13h holds it: pixel (x, y) is byte
// y * 80 + x / 4 of plane x % 4, each plane 16000 bytes, so that a plane
// goes to video memory in one copy under one map mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/palette_format.h"

namespace formats {

constexpr int kPlanarWidth = 320, kPlanarHeight = 200;
constexpr uint32_t kPlanarPlanes = 4;
constexpr uint32_t kPlanarRowBytes = kPlanarWidth / kPlanarPlanes;
constexpr uint32_t kPlanarPlaneBytes = kPlanarRowBytes * kPlanarHeight;
constexpr uint32_t kPlanarPixelBytes = kPlanarPlaneBytes * kPlanarPlanes;
constexpr uint32_t kPlanarFileBytes = kPaletteBytes + kPlanarPixelBytes;

// Where pixel (x, y) lies in the four planes (not counting the palette).
constexpr uint32_t planarOffset(int x, int y) {
  return uint32_t(x % 4) * kPlanarPlaneBytes + uint32_t(y) * kPlanarRowBytes + uint32_t(x / 4);
}

// The file of a palette and a chunky 320x200 picture (row by row).
std::vector<uint8_t> writePlanarPicture(const std::vector<uint8_t>& palette,
                                        const std::vector<uint8_t>& chunky);

struct PlanarPicture {
  std::vector<uint8_t> palette;  // kPaletteBytes
  std::vector<uint8_t> chunky;   // 320x200, row by row
};
// Reads a whole file; empty when it is one, otherwise what is wrong (its
// size, or its palette's first bad entry).
std::string readPlanarPicture(const uint8_t* data, size_t size, PlanarPicture& out);

}  // namespace formats
