/*
 * Converts between a row-by-row picture and the file's palette and four planes. Writer and reader
 * both place pixels through planarOffset, so one undoes the other.
 */
#include "formats/planar_picture_format.h"

#include <stdexcept>

namespace formats {

std::vector<uint8_t> writePlanarPicture(const std::vector<uint8_t>& palette,
                                        const std::vector<uint8_t>& chunky) {
  // Checked first because the loops below index both arrays without bounds checks.
  if (palette.size() != kPaletteBytes || chunky.size() != kPlanarPixelBytes)
    throw std::invalid_argument("a planar picture needs a palette and 320x200 pixels");
  std::vector<uint8_t> out(palette.begin(), palette.end());
  out.resize(kPlanarFileBytes);
  for (int y = 0; y < kPlanarHeight; ++y)
    for (int x = 0; x < kPlanarWidth; ++x)
      out[kPaletteBytes + planarOffset(x, y)] = chunky[size_t(y * kPlanarWidth + x)];
  return out;
}

std::string readPlanarPicture(const uint8_t* data, size_t size, PlanarPicture& out) {
  if (size != kPlanarFileBytes)
    return "a planar picture of " + std::to_string(size) + " bytes, not " +
           std::to_string(kPlanarFileBytes);
  // The exact size check above guarantees these 768 bytes exist. `out` is filled only after both
  // checks, so a refused file leaves it as it was.
  if (std::string bad = checkPalette(data, kPaletteBytes); !bad.empty()) return bad;
  out.palette.assign(data, data + kPaletteBytes);
  out.chunky.resize(kPlanarPixelBytes);
  for (int y = 0; y < kPlanarHeight; ++y)
    for (int x = 0; x < kPlanarWidth; ++x)
      out.chunky[size_t(y * kPlanarWidth + x)] = data[kPaletteBytes + planarOffset(x, y)];
  return {};
}

}  // namespace formats
