#include "intro/logo_warp.h"

#include <gtest/gtest.h>

#include <vector>

#include "intro/intro_fixture_testing.h"

namespace intro {
namespace {

using runtime::testing::FakePlayer;
using testing::IntroFixture;
using testing::kEsc;
using testing::kSpace;

TEST(LogoWarp, EnvelopesRiseBetweenTheirFrames) {
  const struct {
    uint32_t t, shear, waves, settle;
  } cases[] = {
      {0, 0, 0, 0},          {69, 0, 0, 0},         {70, 0, 0, 0},         {71, 1, 0, 0},
      {105, 64, 0, 0},       {140, 128, 0, 0},      {141, 128, 0, 0},      {210, 128, 0, 0},
      {211, 128, 0, 0},      {455, 128, 64, 0},     {700, 128, 128, 0},    {701, 128, 128, 0},
      {1050, 128, 128, 0},   {1051, 128, 128, 0},   {1225, 128, 128, 128}, {1399, 128, 128, 255},
      {1400, 128, 128, 256}, {5000, 128, 128, 256},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shearEnvelope(c.t), c.shear) << c.t;
    EXPECT_EQ(waveEnvelope(c.t), c.waves) << c.t;
    EXPECT_EQ(settleEnvelope(c.t), c.settle) << c.t;
  }
}

class Warp : public ::testing::Test {
 protected:
  Warp() { runtime::buildCosTable(cos); }
  runtime::CosTable cos{};
};

TEST_F(Warp, EarlyFramesAreAPlainRotationAndScaling) {
  WarpState s;
  warpUpdate(s, cos, 0);
  for (uint32_t t : {1u, 30u, 69u}) {
    s.elapsed = t;
    warpUpdate(s, cos, 1);
    EXPECT_EQ(s.map.d0, 0) << t;
    EXPECT_EQ(s.map.d1, 0) << t;
    // No waves: every row starts one row step on from the one above.
    for (int r = 1; r < 200; ++r) {
      ASSERT_EQ(s.map.u[r] - s.map.u[r - 1], uint32_t(s.m3)) << t << " " << r;
      ASSERT_EQ(s.map.v[r - 1] - s.map.v[r], uint32_t(s.m2)) << t << " " << r;
    }
    // Scale and turn: the two step vectors are perpendicular.
    EXPECT_NE(s.map.m0, 0);
  }
  // Once the shear and the waves are in, the rows bend.
  s.elapsed = 800;
  warpUpdate(s, cos, 1);
  warpUpdate(s, cos, 1);
  bool bent = false;
  for (int r = 2; r < 200; ++r)
    bent |= (s.map.u[r] - s.map.u[r - 1]) != (s.map.u[r - 1] - s.map.u[r - 2]);
  EXPECT_TRUE(bent);
}

TEST_F(Warp, SettlesOnTheFixedFrameThatCoversTheTexture) {
  WarpState s;
  s.elapsed = 1401;
  warpUpdate(s, cos, 1);  // t reaches 256 here ...
  warpUpdate(s, cos, 1);  // ... and the steps follow one update later
  EXPECT_EQ(s.map.m0, 0xCD0000);
  EXPECT_EQ(s.map.m1, 0);
  EXPECT_EQ(s.m2, -0x1460000);
  EXPECT_EQ(s.m3, 0);
  EXPECT_EQ(s.map.d0, 0);
  EXPECT_EQ(s.map.d1, 0);
  EXPECT_EQ(s.centreU, 0x7D000000u);
  EXPECT_EQ(s.centreV, 0x80000000u);
  // Screen (156, 100) samples texel (125, 128); the corners stay inside
  // the texture, so it fills the screen once.
  auto column = [&](int x, int r) { return (s.map.u[r] + uint32_t(x + 4) * s.map.m0) >> 24; };
  auto row = [&](int r) { return s.map.v[r] >> 24; };
  EXPECT_EQ(column(156, 100), 125u);
  EXPECT_EQ(row(100), 128u);
  EXPECT_EQ(column(0, 0), 0u);
  EXPECT_EQ(column(319, 0), 255u);
  EXPECT_EQ(row(0), 0u);
  EXPECT_EQ(row(199), 254u);
}

TEST_F(Warp, SeveralFramesAtOnceAdvanceTheAnglesAsMuch) {
  WarpState one, many;
  for (int i = 0; i < 7; ++i) warpUpdate(one, cos, 1);
  many = one;
  for (int i = 0; i < 4; ++i) warpUpdate(one, cos, 1);
  warpUpdate(many, cos, 4);
  EXPECT_EQ(many.wobble, one.wobble);
  EXPECT_EQ(many.turn, one.turn);
  for (auto [a, b] : {std::pair{many.zoomSwing, one.zoomSwing},
                      {many.panDistance, one.panDistance},
                      {many.panDirection, one.panDirection},
                      {many.stretch, one.stretch},
                      {many.wavePhase, one.wavePhase},
                      {many.shearAngle, one.shearAngle}})
    EXPECT_EQ(a, b);
  EXPECT_NE(one.turn, 0x2000u);  // the turn moved
}

// The warp on a started intro part, with a stand-in player.
class WarpRun : public ::testing::Test {
 protected:
  WarpRun() : player(fx.m()), part(fx.m()) {
    part.rt.startUp();
    startIntro(part);
  }
  ~WarpRun() override { part.rt.shutDown(); }
  uint16_t start() {
    return uint16_t(fx.m().vga().crtcRegister(0x0C) << 8 | fx.m().vga().crtcRegister(0x0D));
  }
  IntroFixture fx;
  FakePlayer player;
  IntroPart part;
};

TEST_F(WarpRun, JumpsUnlessMarkFourIsSetAndStartsOnMarkFive) {
  for (bool markFour : {false, true}) {
    player.set(runtime::kBlockJumpRequest, 0);
    player.set(runtime::kBlockMarks + 4, markFour);
    player.set(runtime::kBlockMarks + 5, 0);
    int polls = 0;
    player.onPoll = [&] {
      if (++polls == 40) player.set(runtime::kBlockMarks + 5, 1);
    };
    fx.recorder.frames.clear();
    fx.recorder.keys = {{60, kSpace}};
    part.rt.stopKey = runtime::kStopNone;
    part.drawPage = 32000;
    logoWarp(part);
    EXPECT_EQ(player.at(runtime::kBlockJumpRequest), markFour ? 0 : 1) << markFour;
    if (!markFour) {
      EXPECT_EQ(player.at(runtime::kBlockJumpHigh), 0x06);
      EXPECT_EQ(player.at(runtime::kBlockJumpLow), 0x21);
    }
    EXPECT_GE(polls, 40);
    // Space ends the loop after the current frame and the logo is shown.
    EXPECT_LE(fx.recorder.frames.size(), 64u);
    EXPECT_EQ(start(), 48000);
    EXPECT_EQ(fx.page(48000), testing::logoPicture());
    EXPECT_EQ(fx.dac(), testing::logoPalette());
    // The ring went on from where it was: 32000 is drawn first.
    bool sawFirst = false;
    for (const auto& f : fx.recorder.frames) sawFirst |= f.start == 32000;
    EXPECT_TRUE(sawFirst);
  }
}

TEST_F(WarpRun, RunsFourteenHundredFramesAndEndsNearTheFixedFrame) {
  player.set(runtime::kBlockMarks + 4, 1);
  player.set(runtime::kBlockMarks + 5, 1);
  // A coarse grid of 16 x 16 blocks, so a frame a fraction of a texel off
  // the fixed one still matches almost everywhere.
  std::vector<uint8_t> texture(65536);
  for (int i = 0; i < 65536; ++i) texture[i] = uint8_t(((i & 0xFF) & 0xF0) | (i >> 12));
  std::copy(texture.begin(), texture.end(), part.rt.ram(part.logoTexture, 65536));
  part.rt.stopKey = runtime::kStopNone;
  logoWarp(part);
  const auto& frames = fx.recorder.frames;
  EXPECT_GE(frames.size(), 1401u);
  EXPECT_LE(frames.size(), 1410u);
  EXPECT_EQ(start(), 48000);
  // The last warp frame before the logo: the texture stretched over the
  // screen, nearly the fixed frame (texel column 125 + (x - 156) * 0.8).
  size_t last = frames.size() - 1;
  while (last > 0 && frames[last].start == 48000) --last;
  const uint32_t page = frames[last].start;
  int near = 0;
  const std::vector<uint8_t> drawn = fx.page(page);
  for (int r = 0; r < 200; r += 7)
    for (int x = 0; x < 320; x += 5) {
      const uint32_t u = 0x7D000000u - 160u * 0xCD0000u + uint32_t(x + 4) * 0xCD0000u;
      const uint32_t v = 0x80000000u + uint32_t(r - 100) * 0x1460000u;
      near += drawn[r * 320 + x] == texture[((v >> 24) << 8) | (u >> 24)];
    }
  EXPECT_GT(near, 29 * 64 * 3 / 4);  // a frame far from it matches one block in 256
}

}  // namespace
}  // namespace intro
