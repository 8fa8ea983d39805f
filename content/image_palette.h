// Palettes for the pictures: VGA DAC entries of 6 bits a channel, built by
// median cut over the pictures (refined by a few k-means rounds) or as fixed
// ramps, and assembled into the 768-byte palette members.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "content/image_canvas.h"

namespace content {

using Colour6 = std::array<uint8_t, 3>;  // 0…63 each

Colour6 toColour6(Rgb c);
Rgb fromColour6(const Colour6& c);

// `count` colours that represent the pixels of all `images` well.
std::vector<Colour6> medianCut(const std::vector<const Canvas*>& images, int count);

// A ramp of `count` colours through the stops (for fades and glows).
std::vector<Colour6> rampColours(const std::vector<Rgb>& stops, int count);

// A 768-byte palette with `colours` at entries first, first+1, …; the
// entries not given are black.
void placeColours(std::vector<uint8_t>& palette768, int first, const std::vector<Colour6>& colours);

}  // namespace content
