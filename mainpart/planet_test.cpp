/*
 * Checks the planet effect from its tables up to the whole run. The table and motion tests compare
 * computed values with numbers worked out by hand. The PlanetRender tests draw the globe and the
 * stars into host vectors through a PlanetFrame and read the pixels back, one of them against a
 * slow reference drawing kept here. The last tests run planet() on an emulated machine with
 * scripted keys or player marks, then look at the frames, the player's commands and the state left
 * behind.
 */
#include "mainpart/planet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "mainpart/effect_fixture_testing.h"
#include "runtime/fake_player_testing.h"
#include "runtime/fixed_point.h"
#include "runtime/player_block.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::HandArchive;
using testing::EffectFixture;

// 1.0 in the matrices' fixed point, which has 30 fraction bits.
constexpr int32_t kOne = 1 << 30;

TEST(PlanetTables, RowsDepthsAndLookupsAtTheirEnds) {
  PlanetTables t = makePlanetTables();
  EXPECT_EQ(t.width[0], 73);
  EXPECT_EQ(t.width[63], 13);
  EXPECT_EQ(t.depthAt(0, 0), kOne);
  EXPECT_EQ(t.depthAt(77, 0), 0);  // 7 * 77 / 512 > 1: no root
  EXPECT_EQ(t.depthAt(0, 63),
            int32_t(std::llround(kOne * std::sqrt(1 - (63 / 64.0) * (63 / 64.0)))));
  EXPECT_EQ(t.inv[0], 512);
  EXPECT_EQ(t.inv[1023], 11588);  // 512 * 1024 / sqrt(2047)
  // An index of 1024 does occur: a pole has |Y| = 1 << 30, and |Y| >> 20 is then 1024. The zero
  // there makes the arcsine index 0 instead of reading past the table.
  for (int i : {1024, 1025, 1026, 1027}) EXPECT_EQ(t.inv[size_t(i)], 0);
  struct Case {
    int i, asin;
  } cases[] = {{0, 0},    {6, 0},    {7, 1},    {18, 1},   {19, 2},
               {509, 59}, {510, 60}, {511, 61}, {512, 64}, {549, 64}};
  for (const Case& c : cases) EXPECT_EQ(t.asin[size_t(c.i)], c.asin) << c.i;
  struct Shade {
    int8_t s;
    uint8_t shade;
  } shades[] = {{-128, 15}, {-8, 15}, {-7, 14}, {0, 7}, {6, 1}, {7, 0}, {127, 0}};
  // The table is indexed by the byte pattern of the signed light value, so -8 is looked up at 248.
  for (const Shade& c : shades) EXPECT_EQ(t.shade[uint8_t(c.s)], c.shade) << int(c.s);
}

TEST(PlanetMotion, MatrixOfZeroAnglesIsTheIdentityAndTheLightWobbles) {
  runtime::CosTable cos;
  runtime::buildCosTable(cos);
  PlanetMatrix m = planetMatrix(cos, 0, 0, 0);
  // With every angle 0 the sines vanish and the cosines are exactly kOne, so the comparison needs
  // no tolerance.
  EXPECT_EQ(m, (PlanetMatrix{kOne, 0, 0, 0, kOne, 0, 0, 0, kOne}));
  // Angles count in 16 bits only.
  EXPECT_EQ(planetMatrix(cos, 0x10000 + 1920, 5, 7), planetMatrix(cos, 1920, 5, 7));
  PlanetMotion s;
  advancePlanet(cos, s, 1024);  // w = 16384: a quarter turn, C(w + 4000h) = -1
  EXPECT_EQ(s.w, 16384u);
  EXPECT_EQ(s.ga, uint32_t(-1920 + 8 * 1024));
  EXPECT_EQ(s.gb, 48u * 1024);
  EXPECT_EQ(s.lb, 78u * 1024);
  EXPECT_EQ(s.gc, 2000u + 4 * 1024);
  EXPECT_EQ(s.lc, s.gc);
  // ga has reached -1920 + 8192 = 6272 by now, which puts the light's angle at 1994.
  EXPECT_EQ(s.la, s.ga - 4278);
}

// A frame buffer, a map whose every row holds its own texel value and the
// star tables, in host memory.
class PlanetRender : public ::testing::Test {
 protected:
  PlanetRender()
      : buffer(64000, 0), map(kPlanetMapBytes), stars(12 * kPlanetStars), last(4 * kPlanetStars) {
    // Row r is filled with 100 + r, so a drawn pixel tells which map row it came from. Row 127
    // gives 227, which still fits a byte.
    for (int row = 0; row < 128; ++row) std::memset(map.data() + 256 * row, 100 + row, 256);
    // The frame only borrows these pointers. A test that swaps or resizes a vector has to set them
    // again.
    f.buffer = buffer.data();
    f.map = map.data();
    f.stars = stars.data();
    f.lastOffsets = last.data();
    runtime::buildCosTable(cos);
  }
  uint8_t at(int column, int row) const { return buffer[size_t(row) * 320 + size_t(column)]; }
  PlanetTables t = makePlanetTables();
  runtime::CosTable cos{};
  std::vector<uint8_t> buffer, map, stars, last;
  PlanetFrame f;
  const PlanetMatrix identity{kOne, 0, 0, 0, kOne, 0, 0, 0, kOne};
};

TEST_F(PlanetRender, CentrePixelShowsTheRowOfM5) {
  // Light is 1.0 at the centre, and 1.0 >> 24 is 64, far above the 7 from which the shade is 0.
  // The texel therefore arrives unchanged.
  PlanetMatrix light{0, 0, kOne, 0, 0, 0, 0, 0, 0};  // full light at the centre
  struct Angles {
    uint32_t a, b, c;
  } cases[] = {{0, 0, 0},
               {3000, 0, 0},
               {uint32_t(-1920), 700, 2000},
               {0x3000, 0x1234, 0x8000},
               {0xC000 + 100, 0, 0}};
  for (const Angles& c : cases) {
    PlanetMatrix g = planetMatrix(cos, c.a, c.b, c.c);
    drawPlanetGlobe(f, t, g, light);
    // At the centre the column and row sums are 0 and the depth is 1.0, which leaves Y equal to
    // g[5].
    int row = (g[5] >> 24) + 64;
    EXPECT_EQ(at(160, 100), 100 + row) << c.a << " " << c.b << " " << c.c;
  }
}

TEST_F(PlanetRender, LightSideUnshadedFarSideFifteenStepsDarker) {
  struct Case {
    int32_t e;
    // The shade is 7 minus the light's top byte, held to 0 ... 15. One unit below 7 << 24 the top
    // byte is 6, so the pixel is already one step darker.
    int darker;
  } cases[] = {{7 << 24, 0},     {(7 << 24) - 1, 1}, {kOne, 0},   {0, 7},
               {-(8 << 24), 15}, {-(7 << 24), 14},   {-kOne, 15}, {(6 << 24) + 5, 1}};
  const int centreRow = 64;  // identity: the centre is on the equator
  for (const Case& c : cases) {
    PlanetMatrix light{0, 0, c.e, 0, 0, 0, 0, 0, 0};
    drawPlanetGlobe(f, t, identity, light);
    EXPECT_EQ(at(160, 100), 100 + centreRow - c.darker) << c.e;
  }
}

TEST_F(PlanetRender, DiscIsMirroredAndCoversNoMoreThanItsRows) {
  PlanetMatrix light{0, 0, kOne, 0, 0, 0, 0, 0, 0};
  drawPlanetGlobe(f, t, identity, light);
  // Under the identity the north of the disc shows the north of the map.
  EXPECT_LT(at(160, 40), at(160, 100));
  EXPECT_GT(at(160, 160), at(160, 100));
  // 73 is the half width of the centre row and is itself drawn; column 74 is the first one left
  // alone. The same holds for 13 and 14 on the last row, 63 from the centre.
  EXPECT_EQ(at(160 - 73, 100), at(160 + 73, 100));
  EXPECT_NE(at(160 + 73, 100), 0);
  EXPECT_EQ(at(160 + 74, 100), 0);
  EXPECT_EQ(at(160, 100 - 64), 0);
  EXPECT_EQ(at(160, 100 + 64), 0);
  EXPECT_EQ(at(160 + 14, 100 + 63), 0);
  // Every angle: the rim's lookups stay inside the map (no texel from
  // elsewhere appears).
  for (uint32_t a = 0; a < 65536; a += 4093) {
    std::fill(buffer.begin(), buffer.end(), 0);
    drawPlanetGlobe(f, t, planetMatrix(cos, a, a * 3, a * 7), light);
    // Drawn values run from row 0 at the darkest shade, 85, to row 127 unshaded, 227. Zero is the
    // untouched background.
    for (uint8_t v : buffer) ASSERT_TRUE(v == 0 || (v >= 100 - 15 && v <= 227)) << a;
  }
}

// The globe as it was drawn before the quarters went row by row: every
// pixel's four mirror images in turn.
void drawGlobePixelByPixel(PlanetFrame& f, const PlanetTables& t, const PlanetMatrix& g,
                           const PlanetMatrix& l) {
  // Sums go through unsigned arithmetic because the extreme matrices overflow, which is undefined
  // for signed integers.
  auto add = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
  // Negating as unsigned also covers INT32_MIN, whose magnitude 1 << 31 has no signed 32-bit form.
  auto mag = [](int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); };
  // m / 64 - m / 512 is 7 * m / 512, the column spacing the depth table is built with. The two
  // must agree for a point to lie on the sphere.
  auto colStep = [](int32_t m) { return (m >> 6) - (m >> 9); };
  const int32_t cx = colStep(g[0]), cy = colStep(g[3]), cz = colStep(g[6]), ce = colStep(l[0]);
  const int32_t rx = g[1] >> 6, ry = g[4] >> 6, rz = g[7] >> 6, re = l[1] >> 6;
  int32_t rowX = 0, rowY = 0, rowZ = 0, rowE = 0;
  for (int i = 0; i < kPlanetRows; ++i) {
    int32_t colX = 0, colY = 0, colZ = 0, colE = 0;
    for (int j = 0; j <= t.width[size_t(i)]; ++j) {
      const int32_t d = t.depthAt(j, i);
      const int32_t dx = runtime::mul30(d, g[2]), dy = runtime::mul30(d, g[5]);
      const int32_t dz = runtime::mul30(d, g[8]), de = runtime::mul30(d, l[2]);
      // Bit 0 of q picks the right half and bit 1 the lower half. On the axes two images share a
      // pixel, but the sum whose sign differs is 0 there, so both write the same value.
      for (int q = 0; q < 4; ++q) {
        const bool plusX = q & 1, plusY = q & 2;
        auto part = [&](int32_t col, int32_t row, int32_t depth) {
          return add(add(plusX ? col : int32_t(0u - uint32_t(col)),
                         plusY ? row : int32_t(0u - uint32_t(row))),
                     depth);
        };
        const int32_t X = part(colX, rowX, dx), Y = part(colY, rowY, dy);
        const int32_t Z = part(colZ, rowZ, dz), E = part(colE, rowE, de);
        const uint32_t band = mag(Y) >> 20;
        const uint64_t inv = band < t.inv.size() ? uint64_t(t.inv[band]) : 0;
        // inv is 512 over the cosine of the latitude, so the product is the sine of the longitude
        // in 1/512. With Y = 0 and X = 1 << 29 it is 256, and asin[256] is 21, close to a twelfth
        // of 256.
        const uint64_t k = std::min<uint64_t>((inv * mag(X)) >> 30, t.asin.size() - 1);
        int lon = t.asin[size_t(k)];
        // The back half is mirrored before the left half is complemented; the longitude table
        // applies its two bits in this same order.
        if (Z < 0) lon = (128 - lon) & 255;
        if (X < 0) lon = 255 - lon;
        // Y = 1.0 would give row 128, and the matrices that are no rotation go much further out,
        // so the row is held to the map.
        const int lat = std::clamp((Y >> 24) + 64, 0, 127);
        const int column = plusX ? 160 + j : 160 - j, row = plusY ? 100 + i : 100 - i;
        f.buffer[row * 320 + column] = uint8_t(f.map[lat * 256 + lon] - t.shade[uint8_t(E >> 24)]);
      }
      colX = add(colX, cx);
      colY = add(colY, cy);
      colZ = add(colZ, cz);
      colE = add(colE, ce);
    }
    rowX = add(rowX, rx);
    rowY = add(rowY, ry);
    rowZ = add(rowZ, rz);
    rowE = add(rowE, re);
  }
}

TEST_F(PlanetRender, GlobeIsThePixelByPixelDrawing) {
  // Texels that differ along both axes, so that a wrong longitude shows.
  for (int i = 0; i < kPlanetMapBytes; ++i) map[size_t(i)] = uint8_t(i * 37 + i / 256 * 11);
  struct Case {
    uint32_t a, b, c;  // the globe's angles
    uint32_t la, lc;   // the light's
  } cases[] = {{0, 0, 0, 0, 0},
               {uint32_t(-1920), 0, 2000, uint32_t(-1920), 2000},
               {0x3000, 0x1234, 0x8000, 0x9000, 0x100},
               {0xC000 + 100, 0x4000, 0x2000, 0x4000, 0xC000},
               {12345, 54321, 777, 3333, 44444}};
  std::vector<std::pair<PlanetMatrix, PlanetMatrix>> frames;
  for (const Case& c : cases)
    frames.emplace_back(planetMatrix(cos, c.a, c.b, c.c), planetMatrix(cos, c.la, c.b * 3, c.lc));
  // Matrices no rotation gives: points far outside the unit sphere, sums
  // that wrap, the most negative X and Y, so that every lookup is held to
  // its table.
  const int32_t big = 0x7F000000, low = INT32_MIN;
  // Only the first three entries of a light matrix are read by the reference drawing, so the other
  // six are left at zero.
  frames.push_back({{big, big, big, -big, big, -big, big, -big, big}, {big, -big, big}});
  frames.push_back({{low, low, low, low, low, low, low, low, low}, {low, low, low}});
  frames.push_back({{0, kOne, 0, kOne, 0, 0, 0, 0, -kOne}, {-big, big, -kOne}});
  std::vector<uint8_t> expected(64000);
  for (const GlobeCode code : {GlobeCode::kPortable, kFastestGlobeCode}) {
    for (size_t n = 0; n < frames.size(); ++n) {
      const auto& [g, l] = frames[n];
      // Both drawings start from the same non-zero background. A pixel that one of them writes
      // outside the disc then shows up as a difference.
      std::fill(buffer.begin(), buffer.end(), uint8_t(1));
      drawPlanetGlobe(f, t, g, l, code);
      std::swap(buffer, expected);
      // The swap moved the storage: expected now holds the result of drawPlanetGlobe, and the
      // frame has to point at the other vector before the reference is drawn.
      f.buffer = buffer.data();
      std::fill(buffer.begin(), buffer.end(), uint8_t(1));
      drawGlobePixelByPixel(f, t, g, l);
      for (size_t p = 0; p < buffer.size(); ++p)
        ASSERT_EQ(expected[p], buffer[p])
            << "pixel " << p % 320 << "," << p / 320 << " of frame " << n << ", code " << int(code);
    }
  }
}

// Column of a rotated X under the identity: (X >> 20) + (X >> 23) + 160.
int32_t xForColumn(int column) {
  // Steps of an eighth of 1 << 20 meet each value of x >> 20. Some columns have no x at all: x >>
  // 20 = 7 gives 167 and 8 gives 169. A search for 168 would return 0, which is column 160.
  for (int32_t x = -(200 << 20); x < (200 << 20); x += 1 << 17)
    if ((x >> 20) + (x >> 23) + 160 == column) return x;
  return 0;
}

TEST_F(PlanetRender, StarsOnColumnZeroRowZeroOrFacingAwayAreNotDrawn) {
  struct Case {
    int column, row;
    int32_t z;
    bool drawn;
  } cases[] = {{0, 50, -kOne / 8, false},   {1, 50, -kOne / 8, true},    {319, 50, -kOne / 8, true},
               {320, 50, -kOne / 8, false}, {50, 0, -kOne / 8, false},   {50, 1, -kOne / 8, true},
               {50, 199, -kOne / 8, true},  {50, 200, -kOne / 8, false}, {50, 50, 0, false},
               {50, 50, kOne / 8, false}};
  std::vector<PlanetStar> list(kPlanetStars);
  for (size_t i = 0; i < std::size(cases); ++i) {
    list[i].x = xForColumn(cases[i].column);
    // Under the identity the row is (Y >> 20) + 100, without the extra eighth that columns get.
    list[i].y = (cases[i].row - 100) << 20;
    list[i].z = cases[i].z;
  }
  // The remaining stars must face away, or their pixels would upset the count below.
  for (size_t i = std::size(cases); i < list.size(); ++i) list[i].z = kOne / 8;  // behind
  storePlanetStars(f.stars, f.lastOffsets, list);
  drawPlanetStars(f, identity);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    int32_t offset;
    std::memcpy(&offset, last.data() + 4 * i, 4);
    if (c.drawn) {
      EXPECT_EQ(offset, c.row * 320 + c.column) << i;
      // The colour follows from the star's index in the list, so case i has to stay star i.
      EXPECT_EQ(buffer[size_t(offset)], 224 + i % 16) << i;
    } else {
      EXPECT_EQ(offset, kNoStar) << i;
    }
  }
  // Four of the cases are marked as drawn, and colours from 224 up are never 0.
  EXPECT_EQ(std::count_if(buffer.begin(), buffer.end(), [](uint8_t v) { return v != 0; }), 4);
  // Flattened into the plane of the screen no star faces the viewer: each
  // erases its own last pixel.
  drawPlanetStars(f, PlanetMatrix{kOne, 0, 0, 0, kOne, 0, 0, 0, 0});
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 64000);
}

TEST_F(PlanetRender, StarDirectionsAreUnitVectorsOverAQuarter) {
  runtime::Random rng;
  std::vector<PlanetStar> list = makePlanetStars(cos, rng);
  ASSERT_EQ(list.size(), size_t(kPlanetStars));
  int facing = 0;
  for (const PlanetStar& s : list) {
    double n = std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z) / (kOne / 4);
    // The tolerance is about 268 units of 1 << 28, which leaves room for the rounding of the
    // cosines, products and divisions.
    ASSERT_NEAR(n, 1.0, 1e-6);
    facing += s.z < 0;
  }
  EXPECT_GT(facing, 300);
  EXPECT_LT(facing, 600);
  runtime::Random again;
  again.s0 = 1;  // the generator's state is set, not taken over
  EXPECT_EQ(makePlanetStars(cos, again)[899].x, list[899].x);
}

// The effect on the machine: a map of one ramp's brightest entries and a
// palette of its own.
std::vector<HandArchive::Member> planetMembers() {
  std::vector<uint8_t> map(kPlanetMapBytes);
  // Each texel is the top of a ramp of 16. Taking off up to 15 stays within the ramp: row 0 holds
  // 31 and goes down to 16 at most.
  for (size_t i = 0; i < map.size(); ++i) map[i] = uint8_t(16 * (1 + (i / 256) % 13) + 15);
  return {{"PL.PIX", map}, {"PL.PAL", testing::testPalette(5)}};
}

TEST(Planet, SpaceEndsItWithTheMemoryBackAndAClearUnchainedBlackScreen) {
  EffectFixture fx(planetMembers());
  fx.recorder.keepPixels = true;
  runtime::MemoryMark before = fx.rt().markMemory();
  size_t first = fx.recorder.frames.size();
  // Frames are counted from those already recorded, since starting the fixture may have produced
  // some.
  fx.recorder.keys[first + 30] = testing::kSpace;
  planet(*fx.part);
  EXPECT_EQ(fx.rt().stopKey, testing::kSpace);
  EXPECT_LT(fx.recorder.frames.size() - first, 45u);
  runtime::MemoryMark after = fx.rt().markMemory();
  EXPECT_EQ(after.low, before.low);
  EXPECT_EQ(after.high, before.high);
  // Shown while it ran: the palette, the disc in the middle, a black corner.
  const testing::FrameState& shown = fx.recorder.frames[first + 20];
  EXPECT_EQ(shown.dac, testing::testPalette(5));
  uint8_t centre = shown.pixels[size_t(2 * 100) * 320 + 160];
  EXPECT_GE(centre / 16, 1);  // a texel of the map's ramps, shaded or not
  EXPECT_LE(centre / 16, 13);
  EXPECT_EQ(shown.pixels[0], 0);
  // Left: unchained (chain-4 off), video memory cleared, the DAC black.
  EXPECT_EQ(fx.m().vga().sequencerRegister(0x04) & 0x08, 0);
  // A step of 97 samples the 64 KB of each plane instead of reading all of it.
  for (uint32_t i = 0; i < 65536; i += 97)
    for (int p = 0; p < 4; ++p) ASSERT_EQ(fx.m().vga().plane(p, i), 0);
  std::vector<uint8_t> dac(768);
  fx.m().vga().dac(dac.data());
  EXPECT_EQ(std::count(dac.begin(), dac.end(), 0), 768);
}

TEST(Planet, MarkAlreadySetDrawsExactlyOneFrame) {
  runtime::testing::MachineFixture f;
  f.putGameFile("lumenf.exe", HandArchive::build(64, planetMembers()));
  FakePlayer player(*f.machine);
  MainPart part(*f.machine);
  part.rt.startUp();
  runtime::setUnchained(*f.machine);
  part.rt.takeOverTimer();
  // The mark is set before the effect starts, so its loop may not run on after the first frame.
  player.set(runtime::kBlockMarks + 0x12, 1);
  // Polls made during start-up are dropped here, or the total of 75 below would not hold.
  player.commands.clear();
  planet(part);
  size_t polls = 0;
  for (const auto& c : player.commands) polls += c.n == 2;
  // 25 before the load, 25 after it, 25 for the one frame.
  EXPECT_EQ(polls, 75u);
  EXPECT_EQ(player.at(runtime::kBlockJumpRequest), 0);
}

TEST(Planet, EscAsksTheMusicForThePlanetsEnd) {
  runtime::testing::MachineFixture f;
  f.putGameFile("lumenf.exe", HandArchive::build(64, planetMembers()));
  FakePlayer player(*f.machine);
  testing::Recorder recorder(*f.machine);
  f.machine->setFrameSink(&recorder);
  MainPart part(*f.machine);
  part.rt.startUp();
  runtime::setUnchained(*f.machine);
  part.rt.takeOverTimer();
  recorder.keys[recorder.frames.size() + 20] = testing::kEsc;
  // The player reaches the mark after the jump's target once asked.
  player.onPoll = [&player] {
    if (player.at(runtime::kBlockJumpRequest)) player.set(runtime::kBlockMarks + 0x14, 1);
  };
  planet(part);
  // The recorder is destroyed before the machine, which must not keep a pointer to it.
  f.machine->setFrameSink(nullptr);
  EXPECT_EQ(part.rt.stopKey, testing::kEsc);
  EXPECT_EQ(player.at(runtime::kBlockJumpRequest), 1);
  EXPECT_EQ(player.at(runtime::kBlockJumpHigh), 0x36);
  EXPECT_EQ(player.at(runtime::kBlockJumpLow), 0x40);
}

}  // namespace
}  // namespace mainpart
