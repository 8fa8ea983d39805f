/*
 * Runs the palette fades on the fixture's machine and judges them by its DAC. The fade between two
 * palettes is watched in two ways: by the number of VGA frames completed while it runs, and by a
 * frame sink that copies the DAC of each finished frame. The exit fade is stepped level by level
 * on a palette it changes in place, and the working palette is compared component by component.
 */
#include "credits/palette_fades.h"

#include <gtest/gtest.h>

#include <vector>

#include "credits/credits_fixture_testing.h"

namespace credits {
namespace {

class PaletteFadesTest : public testing::CreditsFixture {};

// Records the DAC of every finished frame.
class DacRecorder : public pc::FrameSink {
 public:
  // Copies the 768 bytes, so that DAC writes made later do not alter frames already recorded.
  void frame(const pc::FrameInfo& info) override { frames.emplace_back(info.dac, info.dac + 768); }
  std::vector<std::vector<uint8_t>> frames;
};

Palette flat(uint8_t v) {
  Palette p;
  p.fill(v);
  return p;
}

TEST_F(PaletteFadesTest, StepsAreCappedAtSixtyFourAndZeroStepsDrawNothing) {
  struct Case {
    int steps;
    uint64_t retraces;
  };
  for (Case c : {Case{100, 64}, Case{0, 0}, Case{5, 5}}) {
    SCOPED_TRACE(c.steps);
    Palette before = dac();
    uint64_t frames = machine().vga().framesCompleted();
    fadePalette(machine(), flat(0), flat(40), c.steps);
    uint64_t passed = machine().vga().framesCompleted() - frames;
    // One frame of slack below, none above: 100 steps may take 63 or 64 frames, 5 may take 4 or 5,
    // and 0 must take none.
    EXPECT_GE(passed + 1, c.retraces);
    EXPECT_LE(passed, c.retraces);
    if (c.steps == 0)
      EXPECT_EQ(dac(), before);
    else
      EXPECT_EQ(dac(), flat(40));
  }
}

TEST_F(PaletteFadesTest, BlackToWhiteInSixtyThreeStepsRisesOneAStep) {
  Palette black = flat(0);
  // Black is loaded and a retrace passed before recording, so the DAC's earlier contents do not
  // enter the sequence.
  writeDac(machine(), black.data(), 0, 256);
  waitNextRetrace(machine());
  DacRecorder frames;
  machine().setFrameSink(&frames);
  fadePalette(machine(), flat(0), flat(63), 63);
  // The last step's colours show only in the following frame, so one more retrace is needed to
  // record 63.
  waitNextRetrace(machine());
  machine().setFrameSink(nullptr);
  // Each value shows from the frame after its retrace; collect the distinct
  // values in order.
  std::vector<int> seen;
  for (const auto& d : frames.frames) {
    for (uint8_t v : d) ASSERT_EQ(v, d[0]);
    if (seen.empty() || seen.back() != d[0]) seen.push_back(d[0]);
  }
  ASSERT_FALSE(seen.empty());
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] + 1);
  EXPECT_EQ(seen.back(), 63);
}

TEST_F(PaletteFadesTest, DifferenceIsSignedAndTruncatesTowardZero) {
  // 63 down to 0 in 2 steps: 63 + (-63 / 2) = 32, then 0; 0 up to 5 in 2: 2, 5.
  Palette from = flat(63), to = flat(0);
  from[3] = 0;
  to[3] = 5;
  DacRecorder frames;
  machine().setFrameSink(&frames);
  fadePalette(machine(), from, to, 2);
  waitNextRetrace(machine());
  machine().setFrameSink(nullptr);
  std::vector<std::pair<int, int>> seen;
  for (const auto& d : frames.frames)
    if (seen.empty() || seen.back() != std::pair<int, int>(d[0], d[3]))
      seen.push_back({d[0], d[3]});
  std::vector<std::pair<int, int>> expected = {{32, 2}, {0, 5}};
  ASSERT_GE(seen.size(), 2u);
  // Earlier frames may still hold the DAC from before the fade, so only the last two distinct
  // pairs count.
  EXPECT_EQ(std::vector(seen.end() - 2, seen.end()), expected);
}

TEST_F(PaletteFadesTest, ExitFadeEndsInDarkRedAndLeavesEntryZero) {
  // Every component value the working palette can hold, across the entries.
  Palette p;
  for (size_t e = 0; e < 256; ++e) {
    p[e * 3] = uint8_t(e % 63);            // red 0..62
    p[e * 3 + 1] = uint8_t(e % 64);        // green 0..63
    p[e * 3 + 2] = uint8_t((e * 7) % 64);  // blue 0..63
  }
  // Entry 0 starts at the top of its range, where any darkening would show.
  p[0] = 62;
  p[1] = 63;
  p[2] = 63;
  Palette start = p;
  // The same palette goes through all 32 levels, each step working on the result of the one
  // before.
  for (int level = 32; level >= 1; --level) {
    exitFadeStep(machine(), p, level);
    for (size_t i = 3; i < 768; ++i) ASSERT_LE(p[i], 63) << "level " << level << " index " << i;
    EXPECT_EQ(p[0], 62);
    EXPECT_EQ(p[1], 63);
    EXPECT_EQ(p[2], 63);
  }
  for (size_t e = 1; e < 256; ++e) {
    SCOPED_TRACE(e);
    EXPECT_GE(p[e * 3], 5);
    EXPECT_LE(p[e * 3], 6);
    EXPECT_LE(p[e * 3 + 1], 1);
    EXPECT_LE(p[e * 3 + 2], 1);
    if (start[e * 3 + 1] == 0) {
      EXPECT_EQ(p[e * 3 + 1], 0);
    }
  }
  EXPECT_EQ(dac(), p);  // written at once
}

TEST_F(PaletteFadesTest, WorkingPaletteLowersRedSixtyThreeOnly) {
  Palette stored = flat(63);
  stored[3] = 10;
  Palette w = workingPalette(stored.data());
  EXPECT_EQ(w[0], 62);
  EXPECT_EQ(w[1], 63);
  EXPECT_EQ(w[3], 10);
  EXPECT_EQ(w[4], 63);
}

}  // namespace
}  // namespace credits
