#include "mainpart/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "pc/vga/vga.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

using runtime::testing::MachineFixture;

struct Span {
  int row, left, right;  // screen row, columns left ... right - 1
};

Polygon make(std::vector<PolyPoint> vertices) {
  Polygon p;
  p.polyCount = uint32_t(vertices.size());
  for (size_t i = 0; i < vertices.size() && i < p.polyScreen.size(); ++i)
    p.polyScreen[i] = vertices[i];
  return p;
}

// A 320x200 picture with the spans set to 1.
std::vector<uint8_t> picture(const std::vector<Span>& spans) {
  std::vector<uint8_t> pic(64000, 0);
  for (const Span& s : spans)
    for (int c = std::max(s.left, 0); c < std::min(s.right, 320); ++c) pic[s.row * 320 + c] = 1;
  return pic;
}

// Rows first ... first + n - 1 of a centred edge pair, x_a(k) and x_b(k).
template <typename A, typename B>
std::vector<Span> rows(int firstY, int n, A xa, B xb) {
  std::vector<Span> out;
  for (int k = 0; k < n; ++k) out.push_back({firstY + k + 100, xa(k) + 160, xb(k) + 160});
  return out;
}
// Rounding of an edge whose height is a power of two up to 128: exact.
int along(int k, int dx, int dy) { return int(std::floor(double(k) * dx / dy + 0.5)); }

struct Case {
  const char* what;
  std::vector<PolyPoint> vertices;
  bool accepted;
  std::vector<Span> spans;
};

std::vector<Case> cases() {
  return {
      {"counter-clockwise square",
       {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
       true,
       rows(
           0, 10, [](int) { return 0; }, [](int) { return 10; })},
      {"the same square clockwise draws nothing", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {}},
      {"sloped sides step from the top vertex exactly",
       {{0, -64}, {-32, 0}, {32, 0}},
       true,
       rows(
           -64, 64, [](int k) { return along(k, -32, 64); },
           [](int k) { return along(k, 32, 64); })},
      {"crossing the top starts at row 0, moved along the edges",
       {{0, -164}, {-64, -36}, {64, -36}},
       true,
       rows(
           -100, 64, [](int k) { return -32 + along(k, -32, 64); },
           [](int k) { return 32 + along(k, 32, 64); })},
      {"crossing the bottom ends at row 199",
       {{0, 36}, {-64, 164}, {64, 164}},
       true,
       rows(
           36, 64, [](int k) { return along(k, -64, 128); },
           [](int k) { return along(k, 64, 128); })},
      {"a span from -200 to 200 fills columns 0-319",
       {{-200, -10}, {-200, 10}, {200, 10}, {200, -10}},
       true,
       rows(
           -10, 20, [](int) { return -200; }, [](int) { return 200; })},
      {"all vertices on one row", {{0, 5}, {10, 5}, {20, 5}}, true, {}},
      {"wholly left", {{-300, 0}, {-300, 10}, {-161, 10}}, false, {}},
      {"wholly right", {{161, 0}, {161, 10}, {300, 10}}, false, {}},
      {"wholly above", {{0, -150}, {0, -101}, {10, -101}}, false, {}},
      {"wholly below", {{0, 101}, {0, 150}, {10, 150}}, false, {}},
      {"touching the left edge from outside", {{-170, 0}, {-170, 10}, {-160, 10}}, true, {}},
  };
}

// A regular polygon of n vertices, counter-clockwise as displayed.
std::vector<PolyPoint> regular(int n) {
  std::vector<PolyPoint> v;
  for (int i = 0; i < n; ++i) {
    double t = 2 * M_PI * i / n;  // from the top, down the left side
    v.push_back({int16_t(std::lround(-60 * std::sin(t))), int16_t(std::lround(-60 * std::cos(t)))});
  }
  return v;
}

class FlatFill : public ::testing::Test {
 protected:
  FlatFill() : m(*f.machine) {
    runtime::setUnchained(m);
    runtime::fillVideo(m, 0, 65536, 0xEE);  // every page but the drawn one keeps this
    runtime::clearVideo(m, 16000, 16000);
  }
  // The drawn page as a chunky picture (1 where colour 7 landed), after
  // checking the other pages and the latch byte's neighbours are untouched.
  std::vector<uint8_t> drawn() {
    std::vector<uint8_t> pic(64000);
    for (int i = 0; i < 64000; ++i) {
      uint8_t v = m.vga().plane(i % 4, 16000 + i / 4);
      EXPECT_TRUE(v == 0 || v == 7) << i;
      pic[i] = v == 7;
    }
    for (uint32_t o : {0u, 15999u, 32000u, 47999u, 48000u, 63999u})
      for (int p = 0; p < 4; ++p) EXPECT_EQ(m.vga().plane(p, o), 0xEE) << o;
    return pic;
  }
  MachineFixture f;
  pc::Machine& m;
};

TEST_F(FlatFill, DrawsExactlyTheSpansOfTheTable) {
  for (const Case& c : cases()) {
    runtime::clearVideo(m, 16000, 16000);
    Polygon p = make(c.vertices);
    EXPECT_EQ(polySetup(p), c.accepted) << c.what;
    fillFlatUnchained(p, m, 16000, 7);
    EXPECT_EQ(p.polyRows, 0) << c.what;
    EXPECT_TRUE(drawn() == picture(c.spans)) << c.what;
    EXPECT_EQ(m.vga().graphicsRegister(0x08), 0xFF) << c.what;
  }
}

TEST_F(FlatFill, TwentyVerticesAreSkippedNineteenAreDrawn) {
  Polygon p19 = make(regular(19));
  EXPECT_TRUE(polySetup(p19));
  fillFlatUnchained(p19, m, 16000, 7);
  auto pic = drawn();
  EXPECT_EQ(pic[100 * 320 + 160], 1);
  runtime::clearVideo(m, 16000, 16000);
  Polygon p20 = make(regular(20));
  EXPECT_FALSE(polySetup(p20));
  fillFlatUnchained(p20, m, 16000, 7);
  EXPECT_TRUE(drawn() == std::vector<uint8_t>(64000, 0));
}

TEST_F(FlatFill, EachSetUpServesOneFill) {
  Polygon p = make({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  ASSERT_TRUE(polySetup(p));
  fillFlatUnchained(p, m, 16000, 7);
  runtime::clearVideo(m, 16000, 16000);
  fillFlatUnchained(p, m, 16000, 7);
  EXPECT_TRUE(drawn() == std::vector<uint8_t>(64000, 0));
}

// x along an edge from its upper vertex, stepped the long way: a 16-bit
// reciprocal of the height times the width, a 32-bit fraction from one half
// whose carry moves x on by one, the top of the screen cut off first.
std::vector<int16_t> steppedEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t dx = x1 - x0, dy = y1 - y0;
  if (y0 < -100) {
    int32_t s = int32_t(int64_t(y0 + 100) * dx / dy);
    x0 -= s;
    dx += s;
    dy = y1 + 100;
  }
  const uint32_t reciprocal = (32768u / uint32_t(dy)) & 0xFFFFu;
  const int64_t p = int64_t(reciprocal) * dx;
  const uint32_t whole = uint32_t(int32_t(p >> 15));
  const uint32_t fraction = (uint32_t(p & 0x7FFF) << 17) | (p < 0 ? 0x1FFFFu : 0u);
  uint32_t x = uint32_t(x0), acc = 0x80000000u;
  std::vector<int16_t> out;
  for (int32_t k = 0; k < std::min(dy, 100 - std::max(y0, -100)); ++k) {
    out.push_back(int16_t(uint16_t(x)));
    const uint32_t before = acc;
    acc += fraction;
    x += whole + (acc < before ? 1u : 0u);
  }
  return out;
}

// Both sides of a triangle whose left and right sides are one edge each: the
// tables hold x for every row as stepping row by row gives it, for slopes of
// either sign, steps of many pixels a row, heights that are no power of two
// and edges cut at the top.
TEST(EdgeTables, EverySideMatchesTheRowByRowStep) {
  struct Case {
    const char* what;
    PolyPoint top, left, right;
  };
  const Case cases[] = {
      {"shallow both ways, height 7", {3, -20}, {-40, -13}, {45, -13}},
      {"steep, height 199", {0, -100}, {-3, 99}, {2, 99}},
      {"wide steps: 600 columns in 3 rows", {0, 0}, {-300, 3}, {300, 3}},
      {"leaning the same way", {-100, -50}, {-140, 77}, {120, 77}},
      {"cut at the top, height 131 left", {10, -180}, {-250, 31}, {251, 31}},
      {"cut at the top through a wide step", {0, -101}, {-310, -99}, {311, -99}},
      {"one row", {5, 10}, {-7, 11}, {9, 11}},
      {"half a column a row: the sums land on one half", {0, -64}, {-32, 0}, {32, 0}},
  };
  for (const Case& c : cases) {
    Polygon p = make({c.top, c.left, c.right});
    ASSERT_TRUE(polySetup(p)) << c.what;
    const auto a = steppedEdge(c.top.x, c.top.y, c.left.x, c.left.y);
    const auto b = steppedEdge(c.top.x, c.top.y, c.right.x, c.right.y);
    ASSERT_EQ(int32_t(a.size()), p.polyRows) << c.what;
    for (int32_t r = 0; r < p.polyRows; ++r) {
      EXPECT_EQ(p.spanA[r], a[r]) << c.what << ": row " << r;
      EXPECT_EQ(p.spanB[r], b[r]) << c.what << ": row " << r;
    }
  }
}

TEST(BitPlaneFill, SetsTheSpansBitsInTheSelectedPlaneOnly) {
  MachineFixture f;
  pc::Machine& m = *f.machine;
  runtime::setPlanar16(m);
  runtime::writeSequencer(m, 0x02, 0x04);  // plane 2 written
  runtime::writeGraphics(m, 0x04, 0x02);   // and read
  // Something already set in the plane stays set (the partial bytes OR).
  m.write8(runtime::kVideoBase + 8000 + 100 * 40 + 19, 0x01);
  for (const Case& c : cases()) {
    Polygon p = make(c.vertices);
    polySetup(p);
    fillBitPlane(p, m, 8000);
  }
  std::vector<uint8_t> expected(64000, 0);
  for (const Case& c : cases()) {
    auto pic = picture(c.spans);
    for (int i = 0; i < 64000; ++i) expected[i] |= pic[i];
  }
  expected[100 * 320 + 159] = 1;
  int wrong = 0;
  for (int i = 0; i < 64000; ++i) {
    uint8_t byte = m.vga().plane(2, 8000 + (i / 320) * 40 + (i % 320) / 8);
    wrong += ((byte >> (7 - i % 8)) & 1) != expected[i];
  }
  EXPECT_EQ(wrong, 0);
  for (int pl : {0, 1, 3})
    for (uint32_t o = 8000; o < 16000; ++o) ASSERT_EQ(m.vga().plane(pl, o), 0) << pl << " " << o;
}

// Texel (u, v) holds u + 2v, so a read tells where it came from.
std::vector<uint8_t> texture() {
  std::vector<uint8_t> t(65536);
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) t[v * 256 + u] = uint8_t(u + 2 * v);
  return t;
}

uint8_t& target(std::vector<uint8_t>& buffer, int column, int row) {
  return buffer[(column % 4) * 16000 + row * 80 + column / 4];
}

TEST(TexturedFill, ASpanOfWidthOneReadsOneStepIn) {
  auto tex = texture();
  std::vector<uint8_t> buffer(64000, 0xEE);
  Polygon p = make({{0, 0}, {0, 2}, {1, 2}, {1, 0}});
  p.polyTexture[0] = {10, 20};
  p.polyTexture[1] = {10, 30};
  p.polyTexture[2] = {11, 30};
  p.polyTexture[3] = {11, 20};
  p.polyTextured = 1;
  p.polyTarget = buffer.data();
  p.texture = tex.data();
  ASSERT_TRUE(polySetup(p));
  fillTexturedPlanar(p);
  EXPECT_EQ(target(buffer, 160, 100), tex[20 * 256 + 11]);  // (u_a + du, v_a + dv)
  EXPECT_EQ(target(buffer, 160, 101), tex[25 * 256 + 11]);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xEE), 64000 - 2);
}

TEST(TexturedFill, StepsAcrossTheSpanAndClipsOnTheLeftWithoutAdvancing) {
  auto tex = texture();
  std::vector<uint8_t> buffer(64000, 0);
  // 64 wide, texture u 0 ... 64 across: du is exactly one texel a pixel.
  Polygon p = make({{-192, 0}, {-192, 4}, {-128, 4}, {-128, 0}});
  p.polyTexture[0] = {0, 0};
  p.polyTexture[1] = {0, 4};
  p.polyTexture[2] = {64, 4};
  p.polyTexture[3] = {64, 0};
  p.polyTextured = 1;
  p.polyTarget = buffer.data();
  p.texture = tex.data();
  ASSERT_TRUE(polySetup(p));
  EXPECT_EQ(p.texEdge[0].du, 65536);
  EXPECT_EQ(p.texEdge[0].dv, 0);
  fillTexturedPlanar(p);
  // Columns -32 ... -1 are off the screen; column 0 shows u_a + du = 1.
  for (int c = 0; c < 32; ++c) EXPECT_EQ(target(buffer, c, 100), tex[c + 1]) << c;
  EXPECT_EQ(target(buffer, 32, 100), 0);
  EXPECT_EQ(target(buffer, 0, 103), tex[3 * 256 + 1]);
}

// The fill walks each plane's columns on their own; every pixel must still
// be the one stepping across the span pixel by pixel gives: spans starting
// in each of the four planes, narrower than four, and steps so large that
// the positions wrap.
TEST(TexturedFill, EveryPlanesColumnsMatchThePixelByPixelWalk) {
  struct Case {
    const char* what;
    std::vector<PolyPoint> corners;
    std::array<PolyPoint, 4> texels;
  };
  const Case cases[] = {
      {"width 1 at a plane-1 column",
       {{-159, -3}, {-159, 3}, {-158, 3}, {-158, -3}},
       {{{5, 5}, {5, 60}, {200, 60}, {200, 5}}}},
      {"width 3 from plane 2",
       {{-2, 0}, {-2, 5}, {1, 5}, {1, 0}},
       {{{0, 0}, {0, 255}, {255, 255}, {255, 0}}}},
      {"wide, steep texture: the sums wrap",
       {{-150, -90}, {-140, 95}, {150, 80}, {130, -99}},
       {{{255, 0}, {0, 255}, {255, 255}, {0, 0}}}},
      {"slanted edges, every start column",
       {{0, -60}, {-37, 20}, {5, 70}, {61, -3}},
       {{{17, 240}, {250, 3}, {9, 9}, {128, 131}}}},
      {"widths 16 and 15, either side of the pixel-by-pixel walk",
       {{-7, 0}, {-7, 6}, {8, 6}, {9, 0}},
       {{{3, 250}, {40, 7}, {222, 31}, {90, 128}}}},
      {"clipped on both sides",
       {{-300, -10}, {-300, 10}, {300, 10}, {300, -10}},
       {{{0, 0}, {0, 20}, {255, 20}, {255, 0}}}},
  };
  auto tex = texture();
  for (const Case& c : cases) {
    Polygon p = make(c.corners);
    for (size_t i = 0; i < c.corners.size(); ++i) p.polyTexture[i] = c.texels[i];
    p.polyTextured = 1;
    std::vector<uint8_t> got(64000, 0xEE), want(64000, 0xEE);
    p.polyTarget = got.data();
    p.texture = tex.data();
    ASSERT_TRUE(polySetup(p)) << c.what;
    const Polygon set = p;
    fillTexturedPlanar(p);
    for (int r = 0; r < set.polyRows; ++r) {
      int32_t left = std::clamp(set.spanA[r] + 160, 0, 320);
      int32_t right = std::clamp(set.spanB[r] + 160, 0, 320);
      uint32_t u = uint32_t(set.texEdge[r].u), v = uint32_t(set.texEdge[r].v);
      for (int32_t col = left; col < right; ++col) {
        u += uint32_t(set.texEdge[r].du);
        v += uint32_t(set.texEdge[r].dv);
        target(want, col, set.minY + r + 100) = tex[((v >> 16) & 255) * 256 + ((u >> 16) & 255)];
      }
    }
    EXPECT_LT(std::count(want.begin(), want.end(), 0xEE), 64000) << c.what << ": nothing drawn";
    for (uint32_t i = 0; i < 64000; ++i) ASSERT_EQ(got[i], want[i]) << c.what << ": byte " << i;
  }
}

// Random polygons, convex or not, listed either way, any size and place:
// nothing is ever written outside the drawn page or the target buffer.
TEST(PolygonProperty, RandomPolygonsStayInsideThePageAndTheTarget) {
  std::mt19937 rng(20261220);
  MachineFixture f;
  pc::Machine& m = *f.machine;
  runtime::setUnchained(m);
  runtime::fillVideo(m, 0, 65536, 0xEE);
  auto tex = texture();
  constexpr size_t kGuard = 4096;
  std::vector<uint8_t> buffer(64000 + 2 * kGuard, 0xEE);
  for (int n = 0; n < 400; ++n) {
    int range = (n % 4 == 0) ? 32767 : (n % 4 == 1 ? 400 : 150);
    std::uniform_int_distribution<int> coord(-range, range), tc(0, 255), count(3, 21);
    Polygon p;
    p.polyCount = uint32_t(count(rng));
    for (uint32_t i = 0; i < p.polyCount && i < 20; ++i) {
      p.polyScreen[i] = {int16_t(coord(rng)), int16_t(coord(rng))};
      p.polyTexture[i] = {int16_t(tc(rng)), int16_t(tc(rng))};
    }
    Polygon q = p;
    p.polyTextured = 1;
    p.polyTarget = buffer.data() + kGuard;
    p.texture = tex.data();
    if (polySetup(p)) {
      EXPECT_LE(p.polyRows, 200);
      fillTexturedPlanar(p);
    }
    if (polySetup(q)) fillFlatUnchained(q, m, 16000, uint8_t(n));
  }
  for (size_t i = 0; i < kGuard; ++i) {
    ASSERT_EQ(buffer[i], 0xEE) << i;
    ASSERT_EQ(buffer[kGuard + 64000 + i], 0xEE) << i;
  }
  for (int pl = 0; pl < 4; ++pl) {
    for (uint32_t o = 0; o < 16000; ++o) ASSERT_EQ(m.vga().plane(pl, o), 0xEE) << o;
    for (uint32_t o = 32000; o < 65535; ++o) ASSERT_EQ(m.vga().plane(pl, o), 0xEE) << o;
  }
}

}  // namespace
}  // namespace mainpart
