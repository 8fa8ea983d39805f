#include "intro/spinning_zoom.h"

#include <gtest/gtest.h>

#include <vector>

#include "intro/intro_fixture_testing.h"

namespace intro {
namespace {

using testing::IntroFixture;
using testing::kEsc;
using testing::kSpace;

class Zoom : public ::testing::Test {
 protected:
  Zoom() { runtime::buildCosTable(cos); }
  runtime::CosTable cos{};
};

TEST_F(Zoom, RunsAwayAfter362FramesWithTheVerticalScaleTwiceTheHorizontal) {
  ZoomState z;
  int frames = 0;
  while (!zoomEnded(z)) {
    zoomUpdate(z, cos, 1);
    ++frames;
    ASSERT_EQ(z.zoomY, 2 * z.zoomX) << frames;
    ASSERT_LT(frames, 1000);
  }
  // Set-up takes the first update; the loop draws one frame per update
  // until zoomX has passed below zero.
  EXPECT_EQ(frames, 362);
  EXPECT_LT(z.zoomX, 0);
}

TEST_F(Zoom, AFrameThatTookThreeAdvancesByThreeAtOnce) {
  ZoomState one, three;
  for (int i = 0; i < 10; ++i) zoomUpdate(one, cos, 1);
  three = one;
  for (int i = 0; i < 3; ++i) zoomUpdate(one, cos, 1);
  zoomUpdate(three, cos, 3);
  EXPECT_EQ(three.zoomX, one.zoomX);
  EXPECT_EQ(three.angle, one.angle);
  EXPECT_EQ(three.map.m0, one.map.m0);
  EXPECT_EQ(three.map.m1, one.map.m1);
  EXPECT_EQ(three.map.u, one.map.u);
  EXPECT_EQ(three.map.v, one.map.v);
}

// The picture on page 3 as the water leaves it, the zoom texture built
// from it and the first mapping.
class FirstFrame : public ::testing::Test {
 protected:
  FirstFrame() {
    runtime::buildCosTable(cos);
    runtime::setUnchained(m());
    picture = runtime::testing::pattern(32000, 5);
    std::vector<uint8_t> doubled(64000);
    for (int r = 0; r < 200; ++r)
      for (int x = 0; x < 320; ++x) doubled[r * 320 + x] = picture[(r / 2) * 320 + x];
    runtime::putChunky(m(), 48000, doubled.data(), 16000);
    texture.resize(65536, 0xEE);
    buildZoomTexture(m(), texture.data());
    zoomUpdate(z, cos, 1);
  }
  pc::Machine& m() { return *f.machine; }
  runtime::testing::MachineFixture f;
  runtime::CosTable cos{};
  std::vector<uint8_t> picture, texture;
  ZoomState z;
};

TEST_F(FirstFrame, TheTextureHoldsThePictureCentredInZeros) {
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 512; ++x) {
      bool inside = x >= 96 && x < 416 && y >= 14 && y < 114;
      uint8_t want = inside ? picture[(y - 14) * 320 + (x - 96)] : 0;
      ASSERT_EQ(texture[y * 512 + x], want) << x << "," << y;
    }
}

// The first mapping is one texel a pixel across and half a texel a row
// down around the fixed point (156, 100); its steps are a hair short of
// that (the set-up's update has already begun the zoom), so right of the
// fixed point, and on the even rows below it, the truncating fetch lands one
// texel back.
TEST_F(FirstFrame, ReproducesTheStillPictureToTheTexel) {
  for (int r = 0; r < 200; ++r)
    for (int x = 0; x < 320; ++x) {
      const uint8_t got = sampleTexel(z.map, texture.data(), x, r, TextureLayout::k512x128);
      const int row = r / 2;
      const int backX = x > 156 ? 1 : 0;
      const int backRow = r > 100 && r % 2 == 0 ? 1 : 0;
      ASSERT_EQ(got, picture[(row - backRow) * 320 + (x - backX)]) << x << "," << r;
    }
}

class ZoomRun : public ::testing::Test {
 protected:
  ZoomRun() : part(fx.m()) {
    part.rt.startUp();
    startIntro(part);
    picture = runtime::testing::pattern(64000, 1);
    runtime::putChunky(fx.m(), 48000, picture.data(), 16000);
    runtime::setStartAddress(fx.m(), 48000);
  }
  ~ZoomRun() override { part.rt.shutDown(); }
  IntroFixture fx;
  IntroPart part;
  std::vector<uint8_t> picture;
};

TEST_F(ZoomRun, DrawsThreePagesInTurnAndEndsOnItsOwn) {
  part.drawPage = 16000;  // reset by the zoom
  spinningZoom(part);
  const auto& frames = fx.recorder.frames;
  // Paced by frames: 361 drawn frames after the set-up's update.
  EXPECT_GE(frames.size(), 361u);
  EXPECT_LE(frames.size(), 370u);
  // The first page drawn is 0, then 16000, 32000, 0 ...
  std::vector<uint16_t> starts;
  for (const auto& f : frames)
    if (f.start != 48000 && (starts.empty() || starts.back() != f.start)) starts.push_back(f.start);
  ASSERT_GE(starts.size(), 4u);
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(starts[1], 16000);
  EXPECT_EQ(starts[2], 32000);
  EXPECT_EQ(starts[3], 0);
  // The page ring goes on after the page left on screen.
  const uint16_t shown =
      uint16_t(fx.m().vga().crtcRegister(0x0C) << 8 | fx.m().vga().crtcRegister(0x0D));
  EXPECT_EQ(part.drawPage, nextDrawPage(shown));
}

TEST_F(ZoomRun, AKeyEndsTheLoopAfterTheCurrentFrame) {
  for (uint8_t key : {kSpace, kEsc}) {
    fx.recorder.frames.clear();
    fx.recorder.keys = {{30, key}};
    part.rt.stopKey = runtime::kStopNone;
    spinningZoom(part);
    EXPECT_EQ(part.rt.stopKey, key == kSpace ? runtime::kStopSpace : runtime::kStopEsc);
    EXPECT_LE(fx.recorder.frames.size(), 33u) << int(key);
    // Returns at once while a key is still set.
    size_t seen = fx.recorder.frames.size();
    spinningZoom(part);
    EXPECT_EQ(fx.recorder.frames.size(), seen);
  }
}

}  // namespace
}  // namespace intro
