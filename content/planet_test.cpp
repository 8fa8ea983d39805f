/*
 * Builds the planet's map and palette and inspects the bytes directly, without a registry. Map
 * texels are split into a ramp number (t / 16) and a step within it (t % 16). Palette entries are
 * compared by the sum of their three components.
 */
#include "content/planet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace content {
namespace {

TEST(PlanetMap, EveryTexelIsTheTopOfASurfaceRampAndTheSurfaceIsVaried) {
  PlanetData d = makePlanet();
  ASSERT_EQ(d.map.size(), size_t(kPlanetMapWidth * kPlanetMapHeight));
  ASSERT_EQ(d.palette.size(), 768u);
  std::array<int, 16> perRamp{};
  for (uint8_t t : d.map) {
    ASSERT_EQ(t % 16, 15);
    ASSERT_GE(t / 16, kPlanetDeepSea);
    ASSERT_LE(t / 16, kPlanetLastRamp);
    // The assertions above bound t / 16 to 1 ... 13 before it indexes the 16 counters.
    ++perRamp[t / 16];
  }
  int water = perRamp[kPlanetDeepSea] + perRamp[kPlanetSea] + perRamp[kPlanetShallows];
  // Of 32768 texels, more than 16384 and fewer than 26214 must be water.
  EXPECT_GT(water, int(d.map.size()) / 2);
  EXPECT_LT(water, int(d.map.size()) * 4 / 5);
  for (int k : {kPlanetBeach, kPlanetGrass, kPlanetForest, kPlanetDesert, kPlanetRock})
    EXPECT_GT(perRamp[size_t(k)], 100) << k;
  // The poles are ice from edge to edge.
  for (int x = 0; x < kPlanetMapWidth; ++x) {
    EXPECT_EQ(d.map[size_t(x)], 16 * kPlanetIce + 15) << x;
    EXPECT_EQ(d.map[d.map.size() - 1 - size_t(x)], 16 * kPlanetIce + 15) << x;
  }
  EXPECT_EQ(makePlanet().map, d.map);  // the same bytes on every build
}

TEST(PlanetPalette, RampsDarkenTowardTheirFirstEntryAndTheStarsAreGrey) {
  std::vector<uint8_t> p = makePlanetPalette();
  auto sum = [&p](int i) { return p[3 * size_t(i)] + p[3 * size_t(i) + 1] + p[3 * size_t(i) + 2]; };
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sum(i), 0) << i;  // the black sky
  for (int k = kPlanetDeepSea; k <= kPlanetLastRamp; ++k) {
    for (int s = 1; s < 16; ++s) EXPECT_GE(sum(16 * k + s), sum(16 * k + s - 1)) << k << " " << s;
    EXPECT_GT(sum(16 * k + 15), 3 * sum(16 * k)) << k;
  }
  for (int i = kPlanetStarRamp; i < kPlanetStarRamp + 16; ++i) {
    EXPECT_GT(sum(i), 40) << i;
    // Red is made as 0.94 of blue, so at blue 63 it is about 59, a gap of 4.
    EXPECT_LE(std::abs(p[3 * size_t(i)] - p[3 * size_t(i) + 2]), 4) << i;
  }
}

}  // namespace
}  // namespace content
