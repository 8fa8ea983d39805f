// The landscape's members: the palette's ramps, the packed maps and the
// path files.
#include "content/landscape.h"

#include <cmath>

#include "content/lzss3_encoder.h"
#include "formats/palette_format.h"

namespace content {
namespace {

// Whole-number channels on the palette's 6-bit scale, 0 to 63. They are cast to bytes without
// clamping.
struct Rgb {
  int r, g, b;
};

// Fills 16 entries from first, with both end colours included because t runs from 0/15 to 15/15.
void ramp(std::vector<uint8_t>& pal, int first, Rgb dark, Rgb light) {
  for (int i = 0; i < 16; ++i) {
    double t = i / 15.0;
    pal[3 * (first + i)] = uint8_t(std::lround(dark.r + (light.r - dark.r) * t));
    pal[3 * (first + i) + 1] = uint8_t(std::lround(dark.g + (light.g - dark.g) * t));
    pal[3 * (first + i) + 2] = uint8_t(std::lround(dark.b + (light.b - dark.b) * t));
  }
}

void set(std::vector<uint8_t>& pal, int index, Rgb c) {
  pal[3 * index] = uint8_t(c.r);
  pal[3 * index + 1] = uint8_t(c.g);
  pal[3 * index + 2] = uint8_t(c.b);
}

}  // namespace

std::vector<uint8_t> makeLandPalette() {
  std::vector<uint8_t> pal(formats::kPaletteBytes, 0);
  // This has to run before entry 69 is set: the ramp alone would give that entry (9, 22, 29), a
  // third of the way up. The other two single entries, 6 and 35, lie below all the ramps, which
  // span 64 to 207.
  ramp(pal, kRampWater, {2, 10, 16}, {24, 46, 54});
  set(pal, 69, {10, 30, 36});  // the colour the previous picture fades to
  ramp(pal, kRampSand, {18, 15, 8}, {58, 52, 36});
  ramp(pal, kRampGrass, {4, 11, 2}, {30, 50, 14});
  ramp(pal, kRampDryGrass, {9, 11, 3}, {44, 47, 20});
  ramp(pal, kRampForest, {1, 6, 2}, {14, 32, 10});
  ramp(pal, kRampPine, {2, 6, 3}, {16, 28, 14});
  ramp(pal, kRampRock, {9, 9, 9}, {46, 45, 43});
  ramp(pal, kRampEarth, {11, 8, 5}, {48, 38, 28});
  ramp(pal, kRampSnow, {24, 28, 36}, {63, 63, 63});
  set(pal, 6, {36, 46, 60});   // the sky above everything
  set(pal, 35, {29, 38, 48});  // ground beyond the farthest sample: haze
  return pal;
}

// Each step feeds the next: the track shapes the terrain, and the terrain gives the heights and
// colours. The height curve is built from the rounded byte heights, the same ones that get packed,
// so its clearance is measured against the stored ground.
LandscapeData makeLandscape() {
  LandscapeData d;
  auto track = makeTrackCurves();
  std::vector<LandPoint> positions = trackPositions(track[0], track[1]);
  std::vector<float> terrain = makeTerrain(positions);
  d.heights.resize(terrain.size());
  for (size_t i = 0; i < terrain.size(); ++i) d.heights[i] = uint8_t(std::lround(terrain[i]));
  d.colours = colourTerrain(terrain);
  d.palette = makeLandPalette();
  d.curves[0] = track[0];
  d.curves[1] = track[1];
  d.curves[2] = makeHeightCurve(positions, d.heights);
  d.curves[3] = makeHeadingCurve(track[0], track[1]);
  return d;
}

// Kept apart from addLandscapeMembers so that data already made can be added without computing it
// again.
void addLandscape(Registry& registry) { addLandscapeMembers(registry, makeLandscape()); }

void addLandscapeMembers(Registry& registry, const LandscapeData& d) {
  // Packed to unpack in place at the end of the effect's map block.
  Lzss3Options options;
  options.inPlace = true;
  options.chainDepth = 32;
  registry.addMember("LANDGND.LZ3", lzss3Encode(d.heights, options));
  registry.addMember("LANDTOP.LZ3", lzss3Encode(d.colours, options));
  registry.addMember("LAND.PAL", d.palette);
  // The curve order X, Y, H, A is fixed by makeLandscape and must match these names.
  registry.addMember("LANDSPLX.DAT", d.curves[0]);
  registry.addMember("LANDSPLY.DAT", d.curves[1]);
  registry.addMember("LANDSPLH.DAT", d.curves[2]);
  registry.addMember("LANDSPLA.DAT", d.curves[3]);
}

}  // namespace content
