/*
 * Checks the shatter both in pieces and as a whole. The first tests take the corner table, the
 * colour fade and the shard motion on their own, the motion test borrowing a fixture only for a
 * machine to draw on. The later ones load a made-up picture, run the effect and examine the
 * recorded frames, the video registers, the palette and the memory marks. The load must come
 * before the run in each of those, since the run returns early without a picture.
 */
#include "mainpart/shatter.h"

#include <gtest/gtest.h>

#include "mainpart/effect_fixture_testing.h"

namespace mainpart {
namespace {

using testing::EffectFixture;

TEST(Shatter, TheShardsTileTheScreenWithoutGapsOrOverlaps) {
  // One counter per pixel of a 320 by 200 screen: a count of 0 is a gap, 2 or more an overlap.
  std::vector<int> cover(64000, 0);
  for (int i = 0; i < kShards; ++i) {
    Polygon p;
    p.polyCount = 3;
    for (int k = 0; k < 3; ++k)
      p.polyScreen[k] = {int16_t(kShardCorners[i][k].x - 160),
                         int16_t(kShardCorners[i][k].y - 100)};
    ASSERT_TRUE(polySetup(p)) << i;
    for (int r = 0; r < p.polyRows; ++r) {
      int row = p.minY + r + 100;
      // The spans are relative to the screen centre, so 160 is added back. The end column is left
      // out, so pixels on a shared edge are counted once.
      int a = std::clamp(p.spanA[r] + 160, 0, 320), b = std::clamp(p.spanB[r] + 160, 0, 320);
      for (int c = a; c < b; ++c) ++cover[row * 320 + c];
    }
  }
  int gaps = 0, overlaps = 0;
  for (int n : cover) {
    gaps += n == 0;
    overlaps += n > 1;
  }
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(overlaps, 0);
}

TEST(Shatter, TheShardColourIsRedAfter63FramesAndBlackAfter126) {
  uint8_t c[3] = {63, 63, 63};
  for (int n = 0; n < 63; ++n) fadeShardColour(c);
  EXPECT_EQ(c[0], 63);
  EXPECT_EQ(c[1], 0);
  EXPECT_EQ(c[2], 0);
  // Red starts to fall on call 64, so 63 + 62 calls leave it at 1. The last call below shows that
  // black stays black instead of wrapping to 255.
  for (int n = 0; n < 62; ++n) fadeShardColour(c);
  EXPECT_EQ(c[0], 1);
  fadeShardColour(c);
  EXPECT_EQ(c[0], 0);
  fadeShardColour(c);
  EXPECT_EQ(c[0], 0);
}

TEST(Shatter, EveryShardStartsOutwardAndThePathDoesNotDependOnTheFrameRate) {
  runtime::Random rng;
  // launchShards sets s0 itself, so fixing s1 as well makes the run repeatable.
  rng.s1 = 0x12345678u;  // whatever the earlier effects left
  ShardTable start = launchShards(rng);
  for (const Shard& s : start) {
    EXPECT_EQ(s.active, 1);
    int32_t cx = (s.v[0].x + s.v[1].x + s.v[2].x) / 3, cy = (s.v[0].y + s.v[1].y + s.v[2].y) / 3;
    int32_t vx = s.v[0].vx + s.v[1].vx + s.v[2].vx, vy = s.v[0].vy + s.v[1].vy + s.v[2].vy;
    // The shard as a whole moves away from the centre, give or take its push.
    EXPECT_GT(int64_t(cx - 40960) * vx + int64_t(cy - 25600) * vy, -int64_t(3 * 260) * 40000)
        << cx << "," << cy;
  }
  EffectFixture fx;
  // Both copies take 24 steps, one at two steps a draw and the other at one. Positions must match
  // exactly, since a step depends only on the shard's own state.
  ShardTable once = start, twice = start;
  Polygon p;
  for (int n = 0; n < 12; ++n) {
    moveAndDrawShards(fx.m(), once, p, 2, 0);
    moveAndDrawShards(fx.m(), twice, p, 1, 0);
    moveAndDrawShards(fx.m(), twice, p, 1, 0);
  }
  // (A shard stops at the first drawn frame that finds it under four rows
  // high, so only the ones still flying in both runs can be compared.)
  int flying = 0;
  for (int i = 0; i < kShards; ++i) {
    if (!once[i].active || !twice[i].active) continue;
    ++flying;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(once[i].v[k].x, twice[i].v[k].x) << i;
      EXPECT_EQ(once[i].v[k].y, twice[i].v[k].y) << i;
    }
  }
  // Guards against an empty pass: with every shard stopped, the loop above would compare nothing.
  EXPECT_GT(flying, 10);
}

std::vector<runtime::testing::HandArchive::Member> pictureMembers() {
  return {{"ORBLORD.PIX", testing::testPicture(5)}, {"ORBLORD.PAL", testing::testPalette(1)}};
}

TEST(Shatter, RunsFromWhiteToTheCleanPictureAndFreesThePicture) {
  EffectFixture fx(pictureMembers());
  runtime::MemoryMark before = fx.rt().markMemory();
  loadShatterPicture(*fx.part);
  // The block shows up as growth of the high mark, 64768 bytes for picture and palette together.
  EXPECT_EQ(fx.rt().markMemory().high, before.high + kShatterBlock);
  size_t first = fx.recorder.frames.size();
  screenShatter(*fx.part);
  EXPECT_EQ(fx.rt().markMemory().low, before.low);
  EXPECT_EQ(fx.rt().markMemory().high, before.high);
  std::vector<testing::FrameState> frames(fx.recorder.frames.begin() + long(first),
                                          fx.recorder.frames.end());
  // A white screen first (every entry 63).
  bool white = false;
  for (const auto& s : frames) white |= s.dac == std::vector<uint8_t>(768, 63);
  EXPECT_TRUE(white);
  // The picture's own palette, entry 255 faded to black by the end.
  std::vector<uint8_t> dac(768);
  fx.m().vga().dac(dac.data());
  auto pal = testing::testPalette(1);
  // The fade needs 126 frames and the run lasts over 240, so entry 255 has reached black.
  pal[765] = pal[766] = pal[767] = 0;
  EXPECT_EQ(dac, pal);
  // Registers 0Ch and 0Dh hold the high and low byte of the start address; 48000 is BBh and 80h.
  EXPECT_EQ(fx.m().vga().crtcRegister(0x0C) << 8 | fx.m().vga().crtcRegister(0x0D), 48000);
  EXPECT_TRUE(fx.page(48000) == testing::testPicture(5));
  // The loop ends once more than 240 frames have passed, and the waits before and after it add a
  // few more.
  EXPECT_GE(frames.size(), 240u);
  EXPECT_LE(frames.size(), 260u);
  // Colour 255 over the picture while the shards fly: black after 126 frames.
  size_t hooked = 0;
  // Stops at the first frame with a faded entry 255, which is fade step 1. Index +120 is then step
  // 121, where red is 63 - 58 = 5, and +126 is past the last step.
  while (hooked < frames.size() && frames[hooked].dac[765] == 63 && frames[hooked].dac[767] == 63)
    ++hooked;
  ASSERT_LT(hooked + 127, frames.size());
  const auto& later = frames[hooked + 126].dac;
  EXPECT_EQ(later[765] + later[766] + later[767], 0);
  const auto& earlier = frames[hooked + 120].dac;
  EXPECT_GT(earlier[765], 0);
}

TEST(Shatter, SpaceEndsItWithTheCleanPicture) {
  EffectFixture fx(pictureMembers());
  loadShatterPicture(*fx.part);
  // Keys are filed by frame number, so this one arrives 40 frames into the run.
  fx.recorder.keys[fx.recorder.frames.size() + 40] = testing::kSpace;
  size_t first = fx.recorder.frames.size();
  screenShatter(*fx.part);
  EXPECT_LT(fx.recorder.frames.size() - first, 60u);
  EXPECT_EQ(fx.m().vga().crtcRegister(0x0C) << 8 | fx.m().vga().crtcRegister(0x0D), 48000);
  EXPECT_TRUE(fx.page(48000) == testing::testPicture(5));
  // The shown frame is the clean picture.
  const auto& last = fx.recorder.frames.back();
  EXPECT_EQ(last.start, 48000);
}

TEST(Shatter, WithoutRoomForThePicturePanicsInBoum) {
  pc::MachineConfig config;
  config.extendedMemory = 0;
  // 60000 bytes cannot hold the 64768-byte block, so the allocation fails before any file is asked
  // for.
  config.lowMemoryLimit = 60000;
  EffectFixture fx({}, config);
  EXPECT_THROW(loadShatterPicture(*fx.part), pc::ProgramExit);
  std::string out = fx.f.output.out;
  EXPECT_NE(out.find("Memoria en BOUM"), std::string::npos) << out;
}

}  // namespace
}  // namespace mainpart
