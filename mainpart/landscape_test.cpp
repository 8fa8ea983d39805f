#include "mainpart/landscape.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/vga/vga.h"
#include "runtime/fake_player_testing.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::HandArchive;
using runtime::testing::MachineFixture;

// ---------------------------------------------------------------- curves --

std::vector<uint8_t> curveFile(const std::vector<PathSegment>& segs, int32_t count = -1) {
  std::vector<uint8_t> out;
  auto put = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  };
  put(count < 0 ? int32_t(segs.size()) : count);
  for (const PathSegment& s : segs) {
    put(s.c0);
    put(s.c1);
    put(s.c2);
    put(s.c3);
    put(s.start);
    put(s.end);
  }
  return out;
}

PathCurve curveOver(const std::vector<uint8_t>& file) {
  return {readLe32(file.data()), 0, file.data() + 4};
}

constexpr int32_t F = 65536;  // one frame in 16.16

TEST(LandscapeCurve, EvaluatesAgainstHandWorkedValues) {
  // Segment 0 covers frames 0..10, segment 1 frames 10..20.
  std::vector<uint8_t> file =
      curveFile({{256, 16, 3, 1000, 0, 10 * F}, {-512, -32, -7, -5000, 10 * F, 20 * F}});
  struct Case {
    const char* what;
    int32_t t;
    int32_t value;
  };
  const Case cases[] = {
      // value = c0 f^3/256 + c1 f^2/16 + c2 f + c3 at f frames into the segment.
      {"start of the first segment", 0, 1000},
      {"two frames in: 8 + 4 + 6 + 1000", 2 * F, 1018},
      {"half a frame: cubic and square truncate to 0", F / 2, 1001},
      {"the end is exclusive: frame 10 starts the next segment", 10 * F, -5000},
      {"negative coefficients: -16 - 8 - 14 - 5000", 12 * F, -5038},
      {"five frames: -250 - 50 - 35 - 5000", 15 * F, -5335},
      {"negative terms shift toward minus infinity: -1 - 1 - 4", 10 * F + F / 2, -5006},
      {"past the last segment: the first, u = t", 30 * F, 27000 + 900 + 90 + 1000},
      {"100 frames: 100 x 655360000 needs 64 bits", 100 * F, 1000000 + 10000 + 300 + 1000},
      {"before the first segment: the first, u negative", -F, 1000 - 1 + 1 - 3},
  };
  for (const Case& c : cases) {
    PathCurve curve = curveOver(file);
    EXPECT_EQ(evalCurve(curve, c.t), c.value) << c.what;
  }
}

TEST(LandscapeCurve, KeepsTheSegmentLastUsedAndSearchesFromTheFirst) {
  std::vector<uint8_t> file = curveFile(
      {{0, 0, 0, 1, 0, 10 * F}, {0, 0, 0, 2, 10 * F, 20 * F}, {0, 0, 0, 3, 20 * F, 30 * F}});
  PathCurve curve = curveOver(file);
  EXPECT_EQ(evalCurve(curve, 25 * F), 3);
  EXPECT_EQ(curve.last, 2);
  EXPECT_EQ(evalCurve(curve, 5 * F), 1);
  EXPECT_EQ(curve.last, 0);
  EXPECT_EQ(evalCurve(curve, 40 * F), 1);  // none holds it
  EXPECT_EQ(curve.last, 0);
  PathCurve empty = curveOver(curveFile({}, 0));
  EXPECT_EQ(evalCurve(empty, 0), 0);
}

// ------------------------------------------------------------ projection --

TEST(LandscapeProjection, RowsZeroAndLast) {
  std::vector<uint8_t> table(kProjectionRows * 256);
  buildProjection(table.data());
  struct Case {
    int row, index, line;
  };
  const Case cases[] = {{0, 128, 128},   {0, 129, 160},  {0, 131, 224}, {0, 132, 0},
                        {0, 255, 0},     {0, 127, 96},   {0, 124, 0},   {159, 0, 87},
                        {159, 255, 168}, {159, 128, 128}};
  for (const Case& c : cases)
    EXPECT_EQ(table[c.row * 256 + c.index], c.line) << "row " << c.row << " index " << c.index;
  EXPECT_EQ(projectionDistance(159), 506);
  EXPECT_EQ(projectionDistance(64), 96);
}

// ---------------------------------------------------------------- camera --

struct Curves {
  std::array<std::vector<uint8_t>, 4> files;
  std::array<PathCurve, 4> curves;
  // Constant curves over frames 0..100 (value c3), the heading's rising by
  // `turn` angle units a frame.
  Curves(int32_t x, int32_t y, int32_t h, int32_t a, int32_t turn = 0) {
    files[kCurveX] = curveFile({{0, 0, 0, x, 0, 100 * F}});
    files[kCurveY] = curveFile({{0, 0, 0, y, 0, 100 * F}});
    files[kCurveH] = curveFile({{0, 0, 0, h, 0, 100 * F}});
    files[kCurveA] = curveFile({{0, 0, turn * 4096, a * 4096, 0, 100 * F}});
    for (int c = 0; c < 4; ++c) curves[c] = curveOver(files[c]);
  }
};

TEST(LandscapeCamera, AutopilotFollowsTheCurvesWithDampedRollAndPitch) {
  // x 3.5 cells, y 1000.25 cells (times 64: one cell = 2^22), H 40.5 rounds
  // up, heading 1000 turning 100 a frame.
  Curves c(7 * F / 2, 1000 * F + F / 4, 40 * F + F / 2, 1000, 100);
  LandCamera cam;
  cam.maxHeightOffset = 137;
  moveAutopilot(cam, c.curves, 0);  // path time 0
  EXPECT_EQ(cam.x, uint32_t(7u << 21));
  EXPECT_EQ(cam.y, uint32_t(1000u << 22) + (1u << 20));
  EXPECT_EQ(cam.heightOffset, 41);
  EXPECT_EQ(cam.heading, 1000);
  EXPECT_EQ(cam.roll, 0);
  EXPECT_EQ(cam.pitch, 0);
  cam.pathTime = 2;
  moveAutopilot(cam, c.curves, 2);
  // roll = 1200 - 1000 = 200, twice less an eighth: 175, 154 (truncating).
  EXPECT_EQ(cam.roll, 154);
  EXPECT_EQ(cam.heading, 1200);
  // pitch += (41 - 41) x 60.
  EXPECT_EQ(cam.pitch, 0);
  // A climb: the height offset falls by 40, pitch 40 x 60 = 2400 - 300.
  Curves climb(0, 0, 1 * F, 1200, 0);
  cam.pathTime = 3;
  moveAutopilot(cam, climb.curves, 1);
  EXPECT_EQ(cam.pitch, 2100);
  EXPECT_EQ(cam.heightOffset, 1);
  EXPECT_EQ(cam.roll, 154 - 19);
  // Limits: a sharp turn is held at 2000, the offset at its maximum.
  Curves sharp(0, 0, 300 * F, 9000);
  moveAutopilot(cam, sharp.curves, 0);
  EXPECT_EQ(cam.roll, kLandRollLimit);
  EXPECT_EQ(cam.pitch, -kLandPitchLimit);
  EXPECT_EQ(cam.heightOffset, 137);
}

TEST(LandscapeCamera, ManualFlightMovesAlongTheHeadingAndLevelsOut) {
  runtime::CosTable cos;
  runtime::buildCosTable(cos);
  LandCamera cam;
  cam.autopilot = false;
  cam.heading = 0;
  cam.x = 100u << 22;
  cam.y = 200u << 22;
  // Heading 0 looks along +y: 30 x 65536 x 2 frames, cos(16384) is 0.
  moveManual(cam, cos, 2);
  EXPECT_EQ(cam.y, (200u << 22) + 60u * 65536u);
  EXPECT_EQ(cam.x, 100u << 22);
  // A quarter turn: along -x.
  cam.heading = 16384;
  moveManual(cam, cos, 1);
  EXPECT_EQ(cam.x, (100u << 22) - 30u * 65536u);
  // Roll and pitch left alone decay by a sixteenth; roll turns the heading.
  cam.roll = cam.lastRoll = 160;
  cam.pitch = cam.lastPitch = -320;
  cam.heading = 0;
  moveManual(cam, cos, 1);
  EXPECT_EQ(cam.roll, 150);
  EXPECT_EQ(cam.pitch, -300);
  EXPECT_EQ(cam.heading, 150);
  // Changed by a key this frame (remembered value cleared): kept.
  cam.lastRoll = 0;
  moveManual(cam, cos, 1);
  EXPECT_EQ(cam.roll, 150);
  EXPECT_EQ(cam.lastRoll, 150);
}

TEST(LandscapeCamera, SteeringKeysStepPerCountWithinTheirLimits) {
  struct Case {
    const char* what;
    LandKey key;
    uint8_t count;
    int32_t roll, pitch, offset, speed;
  };
  // Start: roll 1990, pitch -2990, offset 1, speed 30, max offset 10.
  const Case cases[] = {
      {"Left once", kKeyLeft, 1, 1965, -2990, 1, 30},
      {"Right stops at 2000", kKeyRight, 3, 2000, -2990, 1, 30},
      {"Up stops at -3000, speed up each count", kKeyUp, 2, 1990, -3000, 1, 32},
      {"Down", kKeyDown, 2, 1990, -2950, 1, 28},
      {"PgUp stops at 0", kKeyPgUp, 5, 1990, -2990, 0, 30},
      {"PgDn stops at the maximum", kKeyPgDn, 200, 1990, -2990, 10, 30},
  };
  for (const Case& c : cases) {
    LandCamera cam;
    cam.roll = cam.lastRoll = 1990;
    cam.pitch = cam.lastPitch = -2990;
    cam.heightOffset = 1;
    cam.maxHeightOffset = 10;
    std::array<uint8_t, kLandKeys> counts{};
    counts[c.key] = c.count;
    steer(cam, counts);
    EXPECT_FALSE(cam.autopilot) << c.what;
    EXPECT_EQ(counts[c.key], 0) << c.what;
    EXPECT_EQ(cam.roll, c.roll) << c.what;
    EXPECT_EQ(cam.pitch, c.pitch) << c.what;
    EXPECT_EQ(cam.heightOffset, c.offset) << c.what;
    EXPECT_EQ(cam.speed, c.speed) << c.what;
    if (c.key == kKeyLeft || c.key == kKeyRight) {
      EXPECT_EQ(cam.lastRoll, 0) << c.what;
    }
    if (c.key == kKeyUp || c.key == kKeyDown) {
      EXPECT_EQ(cam.lastPitch, 0) << c.what;
    }
  }
  LandCamera idle;
  std::array<uint8_t, kLandKeys> none{};
  steer(idle, none);
  EXPECT_TRUE(idle.autopilot);
}

TEST(LandscapeCamera, HorizonTiltsWithRollAndRisesWithPitch) {
  runtime::CosTable cos;
  runtime::buildCosTable(cos);
  Horizon level = horizonFor(cos, 0, 0);
  EXPECT_EQ(level.left, 28);
  EXPECT_EQ(level.right, 28);
  Horizon rolled = horizonFor(cos, 2000, 0);  // sin(2000/65536 turn) x 160 = 30.6
  EXPECT_EQ(rolled.left, 55);                 // 28 + 30 clamped
  EXPECT_EQ(rolled.right, 0);
  Horizon up = horizonFor(cos, 0, -3000);  // c(pitch + 16384) x 100 = 28.6
  EXPECT_EQ(up.left, 0);
  EXPECT_EQ(up.right, 0);
  Horizon down = horizonFor(cos, 0, 3000);
  EXPECT_EQ(down.left, 55);  // 56 clamped
  EXPECT_EQ(down.right, 55);
}

// -------------------------------------------------------------- renderer --

TEST(LandscapeRender, ColumnDrawsGroundBottomUpAndHazeBelowLine120) {
  std::vector<uint8_t> projection(kProjectionRows * 256);
  buildProjection(projection.data());
  std::vector<uint8_t> heights(kLandMapBytes, 0), colours(kLandMapBytes, 99);
  LandView view{heights.data(), colours.data(), projection.data()};
  uint8_t rows[200];
  // Flat ground at index 100 (28 units below the eye), looking along +y.
  std::fill(rows, rows + 200, kLandSky);
  renderColumn(view, 0, 0, 0, 1 << 22, 28, 100, rows);
  // The nearest sample that reaches above line 28 fills from row 199 up;
  // the farthest reaches line 128 + (-28 x 32768) / D(159) = 119.
  int v159 = projection[159 * 256 + 100];
  EXPECT_EQ(v159, 119);
  for (int r = 199; r >= 200 + 28 - v159; --r) EXPECT_EQ(rows[r], 99) << r;
  // Line 120 (row 108) is the haze; above it the sky is untouched.
  EXPECT_EQ(rows[200 + 28 - 120], kLandBelowHorizon);
  EXPECT_EQ(rows[200 + 28 - 121], kLandSky);
  EXPECT_EQ(rows[0], kLandSky);
  // A wall right in front: index 131 at sample 0 covers lines 29..224, the
  // whole column up to the stop line 228 is filled by the first samples.
  std::fill(heights.begin(), heights.end(), 200);
  std::fill(rows, rows + 200, kLandSky);
  renderColumn(view, 0, 0, 0, 1 << 22, 28, 55, rows);
  for (int r = 0; r < 200; ++r) EXPECT_EQ(rows[r], 99) << r;
}

}  // namespace
}  // namespace mainpart
