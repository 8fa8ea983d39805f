#include "mainpart/melt.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mainpart/effect_fixture_testing.h"

namespace mainpart {
namespace {

using testing::EffectFixture;

std::vector<int32_t> tableOf(runtime::Runtime& rt) {
  uint32_t at = rt.allocPreferHigh(4 * kMeltPixels);
  makeTable(rt, at);
  std::vector<int32_t> t(kMeltPixels);
  std::memcpy(t.data(), rt.ram(at, 4 * kMeltPixels), 4 * kMeltPixels);
  return t;
}

// An entry is a sideways offset (or 0 / one up) plus extra steps of one
// row up; the ranges of the six kinds do not overlap for 200 rows.
struct Decoded {
  int side;  // -1 left, 0 none, +1 right
  int up;    // rows up
};
Decoded decode(int32_t e, int x) {
  auto from = [](int32_t base, int32_t e) { return (base - e) / 80; };
  if (e <= 0 && e > -16000) return {0, -e / 80};
  if (x % 4 != 0 && e <= -16000 && e > -32000) return {-1, from(-16000, e)};
  if (x % 4 == 0 && e <= 47999 && e > 32000) return {-1, from(47999, e)};
  if (x % 4 != 3 && e <= 16000 && e > 0) return {+1, from(16000, e)};
  if (x % 4 == 3 && e <= -47999 && e > -64000) return {+1, from(-47999, e)};
  return {99, 0};
}

TEST(MeltTable, StaysInsideThePictureAndCopiesOnlyFromAboveOrBeside) {
  EffectFixture fx;
  runtime::MemoryMark before = fx.rt().markMemory();
  std::vector<int32_t> table = tableOf(fx.rt());
  // The work table stays allocated with the table until the mark goes.
  EXPECT_EQ(fx.rt().memory.highFree() + 8 * kMeltPixels, fx.rt().memory.high().limit - before.high);
  for (int y = 0; y < 200; ++y) {
    int sideways = 0, extra = 0;
    for (int x = 0; x < 320; ++x) {
      int k = x % 4, j = y * 80 + x / 4;
      uint32_t i = uint32_t(k * 16000 + j);
      int32_t e = table[i];
      if (y == 0) {
        ASSERT_EQ(e, 0) << x;  // row 0 never changes
        continue;
      }
      Decoded d = decode(e, x);
      ASSERT_NE(d.side, 99) << "entry " << e << " at " << x << "," << y;
      ASSERT_TRUE(x + d.side >= 0 && x + d.side < 320) << x << "," << y;
      int up = d.side == 0 ? d.up - 1 : d.up;
      ASSERT_GE(up, 0);
      ASSERT_LE(int(i) + e, 63999);
      ASSERT_GE(int(i) + e, 0);
      // The source is the pixel the decoding names.
      int sx = x + d.side, sy = y - d.up;
      ASSERT_EQ(int(i) + e, (sx % 4) * 16000 + sy * 80 + sx / 4) << x << "," << y;
      sideways += d.side != 0;
      extra += up;
      // No two neighbours copy each other.
      if (d.side == 1 && x + 1 < 320) {
        Decoded n = decode(table[((x + 1) % 4) * 16000 + y * 80 + (x + 1) / 4], x + 1);
        ASSERT_NE(n.side, -1) << "pair at " << x << "," << y;
      }
    }
    if (y == 0) continue;
    EXPECT_EQ(extra, y - 1) << y;  // every extra step lands somewhere in the row
    EXPECT_GE(sideways, 1) << y;
    EXPECT_LE(sideways, y - y / 3) << y;
  }
}

TEST(MeltTable, IsTheSameInEveryRun) {
  EffectFixture a, b;
  EXPECT_EQ(tableOf(a.rt()), tableOf(b.rt()));
}

TEST(ScreenMelt, MeltsFromThePictureOnPage48000For221FramesAndKeepsRowZero) {
  EffectFixture fx;
  runtime::MemoryMark before = fx.rt().markMemory();
  size_t framesBefore = fx.recorder.frames.size();
  screenMelt(*fx.part);
  EXPECT_EQ(fx.rt().markMemory().low, before.low);
  EXPECT_EQ(fx.rt().markMemory().high, before.high);
  // The same melt computed here from a fresh generator.
  EffectFixture ref;
  std::vector<int32_t> t = tableOf(ref.rt());
  std::vector<uint8_t> src(64000), dst(64000);
  for (int i = 0; i < 64000; ++i)
    src[(i % 4) * 16000 + i / 320 * 80 + (i % 320) / 4] = fx.opening[i];
  for (int n = 0; n < kMeltFrames; ++n) {
    meltFrame(src.data(), reinterpret_cast<const uint8_t*>(t.data()), dst.data());
    std::swap(src, dst);
  }
  uint16_t shown = uint16_t(fx.m().vga().crtcRegister(0x0C) << 8 | fx.m().vga().crtcRegister(0x0D));
  EXPECT_EQ(shown, 16000u);  // frame 221 went to the second of the three pages
  std::vector<uint8_t> screen = fx.page(shown);
  std::vector<uint8_t> melted(64000);
  for (int i = 0; i < 64000; ++i) melted[i] = src[(i % 4) * 16000 + i / 320 * 80 + (i % 320) / 4];
  EXPECT_TRUE(screen == melted);
  EXPECT_TRUE(std::equal(screen.begin(), screen.begin() + 320, fx.opening.begin()));
  EXPECT_FALSE(std::equal(screen.begin() + 64000 - 320, screen.end(), fx.opening.end() - 320));
  EXPECT_TRUE(fx.page(48000) == fx.opening);  // the unmelted picture stays
  size_t frames = fx.recorder.frames.size() - framesBefore;
  EXPECT_GE(frames, size_t(kMeltFrames));
  EXPECT_LE(frames, size_t(kMeltFrames + 10));
}

TEST(ScreenMelt, SpaceEndsItAtOnce) {
  EffectFixture fx;
  runtime::MemoryMark before = fx.rt().markMemory();
  fx.recorder.keys[fx.recorder.frames.size() + 20] = testing::kSpace;
  size_t framesBefore = fx.recorder.frames.size();
  screenMelt(*fx.part);
  EXPECT_EQ(fx.rt().stopKey, runtime::kStopSpace);
  EXPECT_LE(fx.recorder.frames.size() - framesBefore, 30u);
  EXPECT_EQ(fx.rt().markMemory().low, before.low);
  EXPECT_EQ(fx.rt().markMemory().high, before.high);
}

TEST(ScreenMelt, WithoutRoomForItsTablePanicsWithItsMessage) {
  pc::MachineConfig config;
  config.extendedMemory = 0;
  config.lowMemoryLimit = 120000;
  EffectFixture fx({}, config);
  EXPECT_THROW(screenMelt(*fx.part), pc::ProgramExit);
  std::string out = fx.f.output.out;
  EXPECT_NE(out.find("Memoria 1 en DLCP"), std::string::npos) << out;
}

}  // namespace
}  // namespace mainpart
