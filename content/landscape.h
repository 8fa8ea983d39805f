// The landscape flight's data: a seamlessly wrapping 1024x1024 height map
// carved with valleys, rivers and lakes between hills and mountain ranges,
// its lit colour map on LAND.PAL's ramps, and the four path curves of a
// low flight along the valleys (LANDGND.LZ3, LANDTOP.LZ3, LAND.PAL,
// LANDSPLX/Y/H/A.DAT).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "content/registry.h"
#include "formats/landscape_map_format.h"

namespace content {

using formats::kLandSide;
constexpr int kLandSegments = 45;
constexpr int kLandPathFrames = 4366;
constexpr int kLandWaterLevel = 4;
constexpr int kLandHighest = 118;
// Height units between the camera and the highest ground near it.
constexpr int kLandClearance = 12;

// Palette ramps, 16 shades each from dark to light.
enum LandRamp : uint8_t {
  kRampWater = 64,  // entry 69 is the opening colour (10, 30, 36)
  kRampSand = 80,
  kRampGrass = 96,
  kRampDryGrass = 112,
  kRampForest = 128,
  kRampPine = 144,
  kRampRock = 160,
  kRampEarth = 176,
  kRampSnow = 192,
};

// A camera position of the path, in map cells (not wrapped).
struct LandPoint {
  double x = 0, y = 0;
};

struct LandscapeData {
  std::vector<uint8_t> heights;  // row-major, row = y
  std::vector<uint8_t> colours;
  std::vector<uint8_t> palette;                // 768 bytes
  std::array<std::vector<uint8_t>, 4> curves;  // X, Y, H, A files
};

// The whole set, deterministic. Each call computes it afresh (seconds).
LandscapeData makeLandscape();

// Pieces, for the tests.
// The X and Y curve files of the flight's ground track.
std::array<std::vector<uint8_t>, 2> makeTrackCurves();
// The camera's position at each whole frame 0 ... 4366, as the effect
// evaluates the X and Y files.
std::vector<LandPoint> trackPositions(const std::vector<uint8_t>& xFile,
                                      const std::vector<uint8_t>& yFile);
// The heading file that follows the track's direction.
std::vector<uint8_t> makeHeadingCurve(const std::vector<uint8_t>& xFile,
                                      const std::vector<uint8_t>& yFile);
// Terrain over the track: float heights 0 ... 118.
std::vector<float> makeTerrain(const std::vector<LandPoint>& track);
// The height file: as low as the clearance allows over the ground near
// the track.
std::vector<uint8_t> makeHeightCurve(const std::vector<LandPoint>& track,
                                     const std::vector<uint8_t>& heights);
std::vector<uint8_t> makeLandPalette();
std::vector<uint8_t> colourTerrain(const std::vector<float>& terrain);

// A curve file from per-knot values and slopes (per frame) at the 46 knot
// times k x 4366 / 45.
std::vector<uint8_t> hermiteCurveFile(const std::vector<double>& values,
                                      const std::vector<double>& slopes);
double landKnotTime(int k);

void addLandscape(Registry& registry);
// The members of made data: the two maps packed to unpack in place, the
// palette and the four curves.
void addLandscapeMembers(Registry& registry, const LandscapeData& d);

}  // namespace content
