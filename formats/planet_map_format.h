// The planet's world map (PL.PIX): 256 columns of longitude by 128 rows of
// latitude, one palette index a texel, row by row; the columns wrap round
// the globe. Its palette is PL.PAL.
#pragma once

#include <cstdint>

namespace formats {

constexpr int kPlanetMapWidth = 256, kPlanetMapHeight = 128;
constexpr uint32_t kPlanetMapBytes = uint32_t(kPlanetMapWidth * kPlanetMapHeight);

}  // namespace formats
