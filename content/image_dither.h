// Dithering of a float canvas into palette indices: error diffusion for
// pictures, ordered (Bayer) dithering for textures that must tile.
#pragma once

#include <cstdint>
#include <vector>

#include "content/image_canvas.h"

namespace content {

// Only entries first … first+count−1 of the 768-byte 6-bit palette are used.
struct PaletteRange {
  const std::vector<uint8_t>* palette;
  int first = 0;
  int count = 256;
};

// Floyd–Steinberg, serpentine; `strength` < 1 damps the diffused error.
std::vector<uint8_t> ditherDiffused(const Canvas& image, const PaletteRange& range,
                                    float strength = 0.85f);

// 8×8 Bayer thresholds of ±spread/2 (in 0…1 units) added before the nearest
// colour: periodic, so a tile stays seamless.
std::vector<uint8_t> ditherOrdered(const Canvas& image, const PaletteRange& range,
                                   float spread = 0.05f);

}  // namespace content
