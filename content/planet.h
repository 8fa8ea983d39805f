// The planet's world map and palette (PL.PIX, PL.PAL): 256 columns of
// longitude by 128 rows of latitude, north at the top, wrapping east to
// west. Every texel is the brightest entry of a 16-entry ramp (16k + 15)
// so that the globe's light can darken it by up to 15 steps; entries
// 224 ... 239 are the stars' greys.
#pragma once

#include <cstdint>
#include <vector>

#include "content/registry.h"
#include "formats/planet_map_format.h"

namespace content {

using formats::kPlanetMapHeight;
using formats::kPlanetMapWidth;
constexpr int kPlanetStarRamp = 224;

// The surface kinds, one ramp each (ramp k holds entries 16k ... 16k + 15).
enum PlanetRamp : uint8_t {
  kPlanetDeepSea = 1,
  kPlanetSea,
  kPlanetShallows,
  kPlanetBeach,
  kPlanetGrass,
  kPlanetForest,
  kPlanetJungle,
  kPlanetSteppe,
  kPlanetDesert,
  kPlanetRock,
  kPlanetHighland,
  kPlanetIce,
  kPlanetTundra,
  kPlanetLastRamp = kPlanetTundra,
};

struct PlanetData {
  std::vector<uint8_t> map;      // 32768 texels, row-major
  std::vector<uint8_t> palette;  // 768 bytes
};

PlanetData makePlanet();
std::vector<uint8_t> makePlanetPalette();

void addPlanet(Registry& registry);

}  // namespace content
