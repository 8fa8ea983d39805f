#include "mainpart/dots.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mainpart/dots_title.h"
#include "mainpart/effect_fixture_testing.h"

namespace mainpart {
namespace {

using testing::EffectFixture;
using testing::FrameState;

TEST(DotsTitle, EveryMovementSpeedsUpByItsStepRule) {
  EXPECT_EQ(titleStep(0), 1u);
  EXPECT_EQ(titleStep(23), 24u);
  EXPECT_EQ(titleStep(24), 26u);  // by two from 24 on
  EXPECT_EQ(titleStep(48), 51u);
  EXPECT_EQ(titleFrames(400), 83);
  EXPECT_EQ(titleFrames(800), 100);
}

std::vector<runtime::testing::HandArchive::Member> titleMembers() {
  return {{"24000.PIX", testing::testPicture(9)}, {"24000.PAL", testing::testPalette(3)}};
}

int countFrames(const std::vector<FrameState>& frames, bool (*what)(const FrameState&)) {
  int n = 0;
  for (const FrameState& s : frames) n += what(s);
  return n;
}

TEST(DotsTitle, RisesDescendsHoldsAndLeavesByTheCrtcAlone) {
  EffectFixture fx(titleMembers());
  fx.recorder.keepPixels = true;
  uint32_t buffer = fx.rt().allocPreferHigh(64000);
  size_t first = fx.recorder.frames.size();
  dotsTitle(*fx.part, buffer);
  std::vector<FrameState> frames(fx.recorder.frames.begin() + long(first),
                                 fx.recorder.frames.end());
  // The rise: the split line from 400 up to the middle of the screen.
  EXPECT_EQ(countFrames(frames,
                        [](const FrameState& s) {
                          return s.start == 32000 && s.split > 200 && s.split <= 400;
                        }),
            83);
  // The descent: the upper half slides down to rows 300 ... 399.
  EXPECT_EQ(countFrames(frames,
                        [](const FrameState& s) {
                          return s.split == 200 && s.start <= 32000 && s.start >= 24000;
                        }),
            83);
  // The hold (40 frames) and the exit (100) without a split.
  EXPECT_EQ(countFrames(frames,
                        [](const FrameState& s) {
                          return s.split == 1000 && s.start > 32000 && s.start <= 48000;
                        }),
            140);
  EXPECT_EQ(frames.back().start, 32000);
  EXPECT_EQ(frames.back().split, 1000);
  // Half-way through the rise, and during the hold: what is on screen.
  auto pic = testing::testPicture(9);
  auto row = [](const FrameState& s, int y) { return s.pixels.data() + 2 * y * 320; };
  const FrameState* hold = nullptr;
  for (const FrameState& s : frames)
    if (s.start == 48000 && s.split == 1000) hold = &s;
  ASSERT_NE(hold, nullptr);
  for (int y : {0, 99, 100, 199})
    EXPECT_EQ(0, std::memcmp(row(*hold, y), pic.data() + y * 320, 320)) << y;
  const FrameState* rising = nullptr;
  for (const FrameState& s : frames)
    if (!rising && s.start == 32000 && s.split < 300) rising = &s;
  ASSERT_NE(rising, nullptr);
  // Below the split line the lower half from its first row; above it the
  // black rows 400 and on.
  int line = rising->split;
  const uint8_t* lowerHalf = pic.data() + 100 * 320;
  EXPECT_TRUE(std::memcmp(rising->pixels.data() + (line + 1) * 320, lowerHalf, 320) == 0 ||
              std::memcmp(rising->pixels.data() + (line + 2) * 320, lowerHalf, 320) == 0)
      << line;
  EXPECT_EQ(std::count(rising->pixels.begin(), rising->pixels.begin() + (line - 1) * 320, 0),
            (line - 1) * 320);
  std::vector<uint8_t> dac(768);
  fx.m().vga().dac(dac.data());
  EXPECT_EQ(dac, testing::testPalette(3));
}

TEST(DotsTitle, SpaceEndsItAtOnceWithTheBlackRowsShown) {
  EffectFixture fx(titleMembers());
  fx.recorder.keys[fx.recorder.frames.size() + 40] = testing::kSpace;
  size_t first = fx.recorder.frames.size();
  dotsTitle(*fx.part, fx.rt().allocPreferHigh(64000));
  EXPECT_LT(fx.recorder.frames.size() - first, 60u);
  EXPECT_EQ(fx.m().vga().crtcRegister(0x0C) << 8 | fx.m().vga().crtcRegister(0x0D), 32000);
  EXPECT_EQ(fx.recorder.frames.back().split, 1000);
}

TEST(Dots, EveryDotLandsInsideTheScreenAndItsMirror) {
  runtime::CosTable cos;
  runtime::buildCosTable(cos);
  for (uint32_t k = 0; k < 30000; k += 7) {
    Dot d = makeDot(cos, k);
    ASSERT_LE(std::abs(d.r), 159);
    ASSERT_LE(std::abs(d.p), 99 * 320);
    ASSERT_EQ(d.p % 320, 0);
    for (uint32_t theta = 0; theta < 65536; theta += 1000) {
      uint16_t q = dotOffset(cos, d, uint16_t(theta));
      ASSERT_GE(q, 321);
      ASSERT_LE(q, 63999);
    }
  }
}

TEST(Dots, PaletteQuartersBrightenOverEightHits) {
  auto p = dotsPalette();
  auto at = [&p](int i) { return std::array<int, 3>{p[3 * i], p[3 * i + 1], p[3 * i + 2]}; };
  EXPECT_EQ(at(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(at(1), (std::array<int, 3>{26, 22, 26}));  // t = 35
  EXPECT_EQ(at(8), (std::array<int, 3>{48, 40, 48}));  // t = 63
  EXPECT_EQ(at(64), (std::array<int, 3>{63, 0, 0}));
  EXPECT_EQ(at(65), (std::array<int, 3>{48, 21, 35}));
  EXPECT_EQ(at(127), (std::array<int, 3>{48, 48, 63}));
  EXPECT_EQ(at(129), (std::array<int, 3>{0, 35, 48}));
  EXPECT_EQ(at(191), (std::array<int, 3>{0, 63, 48}));
  EXPECT_EQ(at(192), (std::array<int, 3>{63, 54, 63}));
  EXPECT_EQ(at(255), (std::array<int, 3>{63, 54, 63}));
}

// The dots on a chained screen, with their tables in host memory.
class DotsFrames : public ::testing::Test {
 protected:
  DotsFrames() : dots(4 * kDotSlots), positions(4 * kDotSlots), hits(64000) {
    runtime::rechain(fx.m());
    s.dots = dots.data();
    s.positions = positions.data();
    s.hits = hits.data();
    for (uint32_t k = 0; k < 10; ++k) setDot(k, makeDot(fx.rt().cosTable, k));
  }
  void setDot(uint32_t slot, Dot d) { std::memcpy(dots.data() + 4 * slot, &d, 4); }
  uint8_t screen(uint32_t offset) { return fx.m().read8(runtime::kVideoBase + offset); }
  void frame(uint32_t f) {
    drawDotsFrame(fx.rt(), s);
    s.framesPassed = f;
    advanceDots(fx.rt(), s);
  }
  // The counter's digits as read back from the screen ('.' for none).
  std::string counter() {
    std::string out;
    for (int j = 4; j >= 0; --j) {
      char digit = '.';
      for (int d = 0; d < 10; ++d) {
        bool same = true;
        for (int y = 0; y < 9 && same; ++y)
          for (int b = 0; b < 8; ++b)
            same &= (screen((191 + y) * 320 + 312 - 10 * j + b) == 255) ==
                    (((kDotDigits[d][y] << b) & 0x80) != 0);
        if (same) digit = char('0' + d);
      }
      out += digit;
    }
    return out;
  }
  EffectFixture fx;
  std::vector<uint8_t> dots, positions, hits;
  DotsState s;
};

TEST_F(DotsFrames, TheFirstFrameDrawsNothingAndTheCounterReads24000OnceFull) {
  frame(1);
  EXPECT_EQ(s.active, 0u);
  for (uint32_t i = 0; i < 64000; ++i) ASSERT_EQ(screen(i), 0) << i;
  frame(1);
  EXPECT_EQ(s.active, 20u);
  EXPECT_EQ(counter(), "...40");
  for (int n = 0; n < 598; ++n) frame(1);
  EXPECT_EQ(s.active, 11980u);
  frame(3);  // a slow frame enters 60 at once, but never more than 12000
  EXPECT_EQ(s.active, 12000u);
  frame(1);
  EXPECT_EQ(counter(), "24000");
  // Everything but the counter's corner is the hit buffer.
  for (uint32_t i = 0; i < 64000; ++i)
    if (i / 320 < 191 || i % 320 < 272) {
      ASSERT_EQ(screen(i), hits[i]) << i;
    }
  // Every byte counts its dots: 24000 points in all.
  uint32_t total = 0;
  for (uint8_t h : hits) total += h & 0x3F;
  EXPECT_EQ(total, 24000u);
}

TEST_F(DotsFrames, TwoDotsOnOnePixelCountBothAndLeaveADimColourWhenOneGoes) {
  const uint32_t centre = 100 * 320 + 160;
  // Two dots up (radius 0: the angle does not move them), one and two rows
  // below the centre.
  setDot(0, {0, 320});
  setDot(1, {0, 640});
  for (uint32_t k = 2; k < 20; ++k) setDot(k, {0, int16_t(320 * (k + 3))});  // out of the way
  s.framesPassed = 1;
  s.active = 0;
  drawDotsFrame(fx.rt(), s);  // enters 20 slots; only 0 and 1 matter here
  s.active = 2;
  s.framesPassed = 0;                // no more enter from here on
  EXPECT_EQ(hits[centre + 320], 1);  // entered: counted, no flag yet
  // Both move onto the centre pixel.
  setDot(0, {0, 0});
  setDot(1, {0, 0});
  drawDotsFrame(fx.rt(), s);
  EXPECT_EQ(hits[centre], 0x42);
  EXPECT_EQ(hits[63999 - centre], 0x82);
  EXPECT_EQ(screen(centre), 0x42);
  EXPECT_EQ(hits[centre + 320], 0);  // the old place is empty again
  // Dot 0 stays (not redrawn: its count is kept), dot 1 leaves.
  setDot(1, {0, 640});
  drawDotsFrame(fx.rt(), s);
  EXPECT_EQ(hits[centre], 0x01);
  EXPECT_EQ(hits[63999 - centre], 0x01);
  EXPECT_EQ(screen(centre), 0x01);
  EXPECT_EQ(hits[centre + 640], 0x41);
  auto pal = dotsPalette();
  EXPECT_LT(pal[3 * 1] + pal[3 * 1 + 1] + pal[3 * 1 + 2],
            pal[3 * 66] + pal[3 * 66 + 1] + pal[3 * 66 + 2]);
}

// The counter's corner keeps its digits, yet a dot that goes there shows,
// between the digits and on them until the counter is drawn over it.
TEST_F(DotsFrames, ADotInTheCountersCornerShowsBetweenTheDigitsAndTheDigitsStay) {
  const uint32_t centre = 100 * 320 + 160;
  const uint32_t gap = 195 * 320 + 310;      // between the last two digits
  const uint32_t onDigit = 193 * 320 + 315;  // inside the last digit
  setDot(0, {0, int16_t(gap - centre)});
  for (uint32_t k = 1; k < 20; ++k) setDot(k, {0, int16_t(320 * (k + 3))});
  s.framesPassed = 1;
  drawDotsFrame(fx.rt(), s);
  s.framesPassed = 0;
  EXPECT_EQ(counter(), "...40");
  EXPECT_EQ(hits[gap], 1);
  EXPECT_EQ(screen(gap), 1);
  EXPECT_EQ(screen(63999 - gap), 1);
  setDot(0, {0, int16_t(onDigit - centre)});
  drawDotsFrame(fx.rt(), s);
  EXPECT_EQ(hits[onDigit], 0x41);
  EXPECT_EQ(screen(gap), 0) << "the dot left the gap";
  EXPECT_EQ(screen(63999 - onDigit), 0x81);
  EXPECT_EQ(counter(), "...40") << "the digit is drawn over the dot";
  for (uint32_t i = 0; i < 64000; ++i)
    if (i / 320 < 191 || i % 320 < 272) {
      ASSERT_EQ(screen(i), hits[i]) << i;
    }
}

TEST_F(DotsFrames, ReplacementMakesTheNextDotsIntoTheirSlots) {
  frame(2);
  EXPECT_EQ(s.next, 50u);
  EXPECT_EQ(s.baseAngle, 300);
  Dot d;
  std::memcpy(&d, dots.data() + 4 * 49, 4);
  Dot want = makeDot(fx.rt().cosTable, 49);
  EXPECT_EQ(d.r, want.r);
  EXPECT_EQ(d.p, want.p);
  s.next = 11999;
  s.framesPassed = 1;
  advanceDots(fx.rt(), s);
  std::memcpy(&d, dots.data() + 4 * 5, 4);  // dot 12005 wraps into slot 5
  want = makeDot(fx.rt().cosTable, 12005);
  EXPECT_EQ(d.r, want.r);
  EXPECT_EQ(d.p, want.p);
}

TEST(DotsEffect, WithoutAPlayerRunsUntilSpaceAndReleasesItsMemory) {
  EffectFixture fx(titleMembers());
  runtime::MemoryMark before = fx.rt().markMemory();
  fx.recorder.keys[fx.recorder.frames.size() + 500] = testing::kSpace;
  size_t first = fx.recorder.frames.size();
  dotsEffect(*fx.part);
  EXPECT_GE(fx.recorder.frames.size() - first, 500u);
  EXPECT_EQ(fx.rt().stopKey, runtime::kStopSpace);
  EXPECT_EQ(fx.rt().markMemory().low, before.low);
  EXPECT_EQ(fx.rt().markMemory().high, before.high);
  // Unchained again and black.
  EXPECT_EQ(fx.m().vga().sequencerRegister(0x04), 0x06);
  for (uint32_t o = 0; o < 65536; o += 997) ASSERT_EQ(fx.m().vga().plane(o % 4, o), 0);
}

}  // namespace
}  // namespace mainpart
