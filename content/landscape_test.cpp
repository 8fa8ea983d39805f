// The landscape's generated data: maps that wrap and pack to unpack in
// place, the palette's fixed entries, and a path that stays clear of the
// ground at every frame.
#include "content/landscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/landscape_data_testing.h"
#include "content/lzss3_encoder.h"
#include "formats/landscape_curve.h"
#include "formats/landscape_map_format.h"
#include "formats/lzss3_decode.h"
#include "formats/palette_format.h"

namespace content {
namespace {

constexpr uint32_t kBlock = formats::kLandBlock;

const LandscapeData& data() { return landscapetest::landscapeData(); }

// The first four bytes hold the segment count and the segments follow. The curve is given a
// pointer into the file's own bytes, so the vector has to stay alive while the curve is in use.
formats::PathCurve curveOf(const std::vector<uint8_t>& file) {
  return {formats::readLe32(file.data()), 0, file.data() + 4};
}

// Masking with 1023 wraps both coordinates, so callers may step over an edge: x = 1024 reads
// column 0 and x = -1 reads column 1023.
int cell(const std::vector<uint8_t>& map, int x, int y) {
  return map[size_t(y & 1023) * 1024 + size_t(x & 1023)];
}

TEST(LandscapeContent, HeightMapHasTheRangeAndWrapsWithoutASeam) {
  const auto& h = data().heights;
  ASSERT_EQ(h.size(), formats::kLandMapBytes);
  int top = *std::max_element(h.begin(), h.end());
  int bottom = *std::min_element(h.begin(), h.end());
  EXPECT_GE(top, 100);
  EXPECT_LE(top, 118);
  EXPECT_LE(bottom, kLandWaterLevel);
  // Across the wrap the steps are like those inside the map.
  auto largestStep = [&](int x0, int y0, int dx, int dy) {
    // Compares one whole row or column with its neighbour. With dx set, x stays at x0 while i runs
    // down y; with dy set, the roles swap.
    int worst = 0;
    for (int i = 0; i < 1024; ++i) {
      int x = dx ? x0 : i, y = dy ? y0 : i;
      worst = std::max(worst, std::abs(cell(h, x, y) - cell(h, x + dx, y + dy)));
    }
    return worst;
  };
  // The middle lines, 511 against 512, stand for the inside of the map. The seam pairs 1023 with 0
  // through the wrap in cell, and the floor of 12 keeps an unusually flat middle from making the
  // limit too strict.
  int inside = std::max(largestStep(511, 0, 1, 0), largestStep(0, 511, 0, 1));
  EXPECT_LE(largestStep(1023, 0, 1, 0), std::max(inside, 12));
  EXPECT_LE(largestStep(0, 1023, 0, 1), std::max(inside, 12));
  // Water, low ground and high ground all take a real share.
  size_t water = std::count_if(h.begin(), h.end(), [](uint8_t v) { return v <= kLandWaterLevel; });
  size_t high = std::count_if(h.begin(), h.end(), [](uint8_t v) { return v >= 80; });
  EXPECT_GT(water, h.size() / 200);
  EXPECT_GT(high, h.size() / 100);
}

TEST(LandscapeContent, ColourMapUsesTheRampsByGround) {
  const auto& d = data();
  int water = 0, snow = 0, green = 0;
  for (size_t i = 0; i < d.colours.size(); ++i) {
    uint8_t c = d.colours[i];
    // These range checks rely on the ramps lying in rising order, from water up to the 16 snow
    // entries.
    ASSERT_GE(c, kRampWater) << i;
    ASSERT_LT(c, kRampSnow + 16) << i;
    if (c < kRampSand) {
      ++water;
      // Water colours may reach one level above the water line, but no higher.
      EXPECT_LE(d.heights[i], kLandWaterLevel + 1) << i;
    }
    if (c >= kRampSnow) {
      ++snow;
      EXPECT_GE(d.heights[i], 80) << i;
    }
    if (c >= kRampGrass && c < kRampRock) ++green;
  }
  EXPECT_GT(water, 0);
  EXPECT_GT(snow, 0);
  EXPECT_GT(green, int(d.colours.size() / 3));
}

TEST(LandscapeContent, PaletteHasTheOpeningColourSkyAndHaze) {
  const auto& p = data().palette;
  ASSERT_EQ(formats::checkPalette(p.data(), p.size()), "");
  // Three bytes an entry, so bytes 207 to 209 are entry 69.
  EXPECT_EQ((std::vector<uint8_t>(p.begin() + 207, p.begin() + 210)),
            (std::vector<uint8_t>{10, 30, 36}));
  // The sky is lighter and bluer than the haze under it.
  EXPECT_GT(p[3 * 6 + 2], p[3 * 35 + 2]);
  // Byte 20 is the blue of entry 6 and byte 18 its red.
  EXPECT_GT(p[3 * 6 + 2], p[3 * 6]);
}

TEST(LandscapeContent, MapsUnpackInPlaceAtTheEndOfTheBlock) {
  const auto& d = data();
  Lzss3Options options;
  options.chainDepth = 32;
  struct Case {
    const std::vector<uint8_t>* map;
    uint32_t dest;
  };
  for (const Case& c : {Case{&d.heights, formats::kLandHeightOffset},
                        Case{&d.colours, formats::kLandColourOffset}}) {
    std::vector<uint8_t> packed = lzss3Encode(*c.map, options);
    std::vector<uint8_t> block(kBlock, 0);
    // The packed bytes end exactly where the block ends, so the output grows towards input still
    // to be read. If it overtook that input, the decoder would read its own output and the
    // comparison below would fail.
    std::copy(packed.begin(), packed.end(), block.end() - long(packed.size()));
    std::vector<uint8_t> window(8192);
    size_t n = formats::lzss3DecodeBuffer(block.data() + c.dest, formats::kLandMapBytes,
                                          block.data() + kBlock - packed.size(), packed.size(),
                                          window.data());
    EXPECT_EQ(n, formats::kLandMapBytes);
    EXPECT_TRUE(std::equal(c.map->begin(), c.map->end(), block.begin() + c.dest));
  }
}

TEST(LandscapeContent, PathHas45SegmentsOverTheFlightAndNeverMeetsTheGround) {
  const auto& d = data();
  for (const auto& file : d.curves) {
    // 4 bytes of count and 45 segments of 24 bytes make 1084.
    ASSERT_EQ(file.size(), 1084u);
    formats::PathCurve c = curveOf(file);
    EXPECT_EQ(c.count, 45);
    EXPECT_EQ(formats::segmentAt(c, 0).start, 0);
    // Curve time is 16.16 fixed point, 65536 to a frame. The last segment must end at the flight's
    // full length, and the loop below rules out gaps and overlaps between neighbours.
    EXPECT_EQ(formats::segmentAt(c, 44).end, kLandPathFrames * 65536);
    for (int k = 1; k < 45; ++k)
      EXPECT_EQ(formats::segmentAt(c, k).start, formats::segmentAt(c, k - 1).end);
  }
  std::array<formats::PathCurve, 4> c = {curveOf(d.curves[0]), curveOf(d.curves[1]),
                                         curveOf(d.curves[2]), curveOf(d.curves[3])};
  int top = *std::max_element(d.heights.begin(), d.heights.end());
  // Offsets are clamped to zero or more, so -1 marks that no frame came before.
  int lowest = 999, climbs = 0, previousOffset = -1, maxTurn = 0;
  double clearance = 0;
  int32_t previousHeading = 0;
  for (int f = 0; f < kLandPathFrames; ++f) {
    int32_t t = int32_t(uint32_t(f) * 65536u);
    // Exactly as the autopilot places the camera.
    uint32_t x = uint32_t(formats::evalCurve(c[0], t)) * 64u;
    // Unsigned overflow does the map's wrapping here. The shift by 22 below leaves ten bits, a
    // cell from 0 to 1023, so a curve value of 98304 (1.5 cells) lands in cell 1.
    uint32_t y = uint32_t(formats::evalCurve(c[1], t)) * 64u;
    // Rounds 16.16 to the nearest integer, so 1.5 gives 2; the 64-bit sum keeps the added half
    // from overflowing.
    int offset = int((int64_t(formats::evalCurve(c[2], t)) + 0x8000) / 65536);
    // The upper limit keeps offset plus the highest ground within 255.
    offset = std::clamp(offset, 0, 255 - top);
    int32_t heading = formats::evalCurve(c[3], t) / 4096;
    // The eye is at index 128: the ground under the camera and around it
    // stays below it.
    int cx = int(x >> 22), cy = int(y >> 22);
    int ground = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) ground = std::max(ground, cell(d.heights, cx + dx, cy + dy));
    // A larger offset means a lower camera: offset 60 over ground 50 leaves 18. That is why a
    // falling offset counts as a climb below.
    int clear = 128 - offset - ground;
    ASSERT_GE(clear, 4) << "frame " << f;
    lowest = std::min(lowest, clear);
    clearance += clear;
    if (previousOffset >= 0 && offset < previousOffset) ++climbs;
    // The difference is taken without wrapping, so a heading that jumped by a full circle would
    // count as a sharp turn.
    if (f > 0) maxTurn = std::max(maxTurn, std::abs(heading - previousHeading));
    previousOffset = offset;
    previousHeading = heading;
  }
  // Low over the ground on average, climbing somewhere, turning smoothly.
  EXPECT_LT(clearance / kLandPathFrames, 45);
  EXPECT_GT(climbs, 20);
  EXPECT_LT(maxTurn, 300);
}

}  // namespace
}  // namespace content
