#include "content/planet.h"

#include <algorithm>
#include <cmath>

#include "content/image_canvas.h"
#include "content/image_palette.h"
#include "formats/palette_format.h"

namespace content {

namespace {

// Full-light colours of the ramps, in PlanetRamp order from 1.
const unsigned kRampColours[] = {
    0x0A1E5A,  // deep sea
    0x1840A0,  // sea
    0x2E78C8,  // shallows
    0xD8C890,  // beach
    0x5AA040,  // grass
    0x2E7030,  // forest
    0x1E5A24,  // jungle
    0xA8A060,  // steppe
    0xE0B870,  // desert
    0x8C7860,  // rock
    0x6A5A4C,  // highland
    0xF4F8FC,  // ice
    0x8CA088,  // tundra
};

// A texel's ramp from its height above the sea (negative: depth), its
// temperature (0 at the poles, 1 at the equator) and its moisture.
PlanetRamp surface(float height, float temperature, float moisture) {
  if (temperature < 0.12f) return kPlanetIce;
  if (height < -0.10f) return kPlanetDeepSea;
  if (height < -0.03f) return kPlanetSea;
  if (height < 0) return temperature < 0.2f ? kPlanetIce : kPlanetShallows;
  if (temperature < 0.24f) return kPlanetTundra;
  if (height > 0.17f) return temperature < 0.45f ? kPlanetIce : kPlanetHighland;
  if (height > 0.11f) return kPlanetRock;
  if (height < 0.012f && temperature > 0.35f) return kPlanetBeach;
  if (moisture < 0.36f) return temperature > 0.55f ? kPlanetDesert : kPlanetSteppe;
  if (moisture < 0.43f) return kPlanetSteppe;
  if (moisture > 0.56f && temperature > 0.68f) return kPlanetJungle;
  if (moisture > 0.51f) return kPlanetForest;
  return kPlanetGrass;
}

}  // namespace

std::vector<uint8_t> makePlanetPalette() {
  std::vector<uint8_t> palette(formats::kPaletteBytes, 0);
  for (int k = kPlanetDeepSea; k <= kPlanetLastRamp; ++k) {
    Rgb full = hexColour(kRampColours[k - 1]);
    // From a glimmer on the night side to the colour in full light.
    std::vector<Colour6> ramp;
    for (int s = 0; s < 16; ++s)
      ramp.push_back(toColour6(full * (0.07f + 0.93f * std::pow(s / 15.0f, 1.15f))));
    placeColours(palette, 16 * k, ramp);
  }
  // The stars: greys from faint to white, a touch of blue.
  std::vector<Colour6> stars;
  for (int s = 0; s < 16; ++s) {
    float v = 0.3f + 0.7f * float((s * 7) % 16) / 15.0f;
    stars.push_back(toColour6({v * 0.94f, v * 0.96f, v}));
  }
  placeColours(palette, kPlanetStarRamp, stars);
  return palette;
}

PlanetData makePlanet() {
  constexpr int w = kPlanetMapWidth, h = kPlanetMapHeight;
  const Noise land(0x504C4E54u), wet(0x57455421u), rough(0x524F5547u);
  std::vector<float> heights(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      heights[size_t(y) * w + x] = land.fractal(float(x), float(y) * 1.3f, 8, 256, 5);
  // Sea level where about 36 % of the surface is land.
  std::vector<float> sorted = heights;
  std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() * 64 / 100), sorted.end());
  const float sea = sorted[sorted.size() * 64 / 100];

  PlanetData d;
  d.palette = makePlanetPalette();
  d.map.resize(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    float latitude = (y + 0.5f) / h * 2 - 1;  // -1 north ... 1 south
    for (int x = 0; x < w; ++x) {
      float height = heights[size_t(y) * w + x] - sea;
      float ragged = rough.fractal(float(x), float(y), 16, 256, 3) - 0.5f;
      float temperature = 1 - std::fabs(latitude) - 0.9f * std::max(height, 0.0f) + 0.18f * ragged;
      float moisture = wet.fractal(float(x), float(y) * 1.6f, 8, 256, 4) + 0.1f * ragged;
      d.map[size_t(y) * w + x] = uint8_t(16 * surface(height, temperature, moisture) + 15);
    }
  }
  return d;
}

void addPlanet(Registry& registry) {
  PlanetData d = makePlanet();
  registry.addMember("PL.PIX", d.map);
  registry.addMember("PL.PAL", d.palette);
}

}  // namespace content
