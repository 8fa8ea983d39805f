#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intro/intro_fixture_testing.h"
#include "intro/program.h"

namespace intro {
namespace {

using runtime::testing::FakePlayer;
using testing::IntroFixture;
using testing::kEsc;
using testing::kSpace;

// The frame number a trace line carries.
long frameOf(const std::string& line) { return std::stol(line.substr(line.find(':') + 1)); }

std::vector<int> slotNumbers(const IntroFixture& fx) {
  std::vector<int> out;
  for (const std::string& l : fx.f.trace.events("slot"))
    out.push_back(std::stoi(l.substr(l.find("\"number\":") + 9)));
  return out;
}

// The player's ticks run with its command 2; the marks are set at the
// frames given (-1: never).
void playMarks(FakePlayer& player, pc::Machine& m, long fourAndFive, long three) {
  player.onPoll = [&player, &m, fourAndFive, three] {
    uint32_t at = player.block() + runtime::kBlockTicks;
    m.write32(at, m.read32(at) + 1);
    long frame = long(m.frameNumber());
    if (fourAndFive >= 0 && frame >= fourAndFive) {
      player.set(runtime::kBlockMarks + 4, 1);
      player.set(runtime::kBlockMarks + 5, 1);
    }
    if (three >= 0 && frame >= three) player.set(runtime::kBlockMarks + 3, 1);
  };
}

void expectLogoHandedOver(IntroFixture& fx) {
  EXPECT_EQ(fx.m().vga().mode(), 0x13);
  EXPECT_EQ(runtime::readCrtc(fx.m(), 0x0C) << 8 | runtime::readCrtc(fx.m(), 0x0D), 48000);
  EXPECT_EQ(fx.m().vga().crtcRegister(0x09) & 0x1F, 1);       // 200 rows
  EXPECT_EQ(fx.m().vga().sequencerRegister(0x04) & 0x08, 0);  // unchained
  EXPECT_EQ(fx.page(48000), testing::logoPicture());
  EXPECT_EQ(fx.dac(), testing::logoPalette());
}

TEST(Intro, RunsItsThreeEffectsAndHandsTheLogoToTheMainPart) {
  IntroFixture fx;
  FakePlayer player(fx.m());
  // Marks 4 and 5 pass during the zoom; the end mark before the warp ends.
  playMarks(player, fx.m(), 2800, 3500);
  pc::ExecResult result = fx.runIntro();
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.status, 0);
  expectLogoHandedOver(fx);
  EXPECT_EQ(slotNumbers(fx), (std::vector<int>{1, 2, 3}));
  auto slots = fx.f.trace.events("slot");
  // The water's 654 steps of four frames, the zoom's 361 frames.
  EXPECT_GE(frameOf(slots[1]) - frameOf(slots[0]), 654 * 4);
  EXPECT_GE(frameOf(slots[2]) - frameOf(slots[1]), 361);
  EXPECT_LE(frameOf(slots[2]) - frameOf(slots[1]), 366);
  // The end mark was already set: the program ends as the logo shows.
  auto exits = fx.f.trace.events("exit");
  ASSERT_EQ(exits.size(), 1u);
  size_t logoFrame = 0;
  for (size_t i = 0; i < fx.recorder.frames.size(); ++i)
    if (fx.recorder.frames[i].start == 48000 && i > size_t(frameOf(slots[2]))) {
      logoFrame = i;
      break;
    }
  ASSERT_GT(logoFrame, 0u);
  EXPECT_LE(frameOf(exits[0]) - long(logoFrame), 4);
  // Commands: 1 first, the music started once, 0 last; no jump, no abort.
  ASSERT_GE(player.commands.size(), 3u);
  EXPECT_EQ(player.commands.front().n, 1);
  EXPECT_EQ(player.commands.back().n, 0);
  int threes = 0;
  for (const auto& c : player.commands) threes += c.n == 3;
  EXPECT_EQ(threes, 1);
  EXPECT_EQ(player.at(runtime::kBlockJumpRequest), 0);
  EXPECT_EQ(player.at(runtime::kBlockAbort), 0);
}

TEST(Intro, EscInTheTitlePicturesEndsTheShow) {
  IntroFixture fx;
  FakePlayer player(fx.m());
  playMarks(player, fx.m(), -1, -1);
  fx.recorder.keys[300] = kEsc;
  pc::ExecResult result = fx.runIntro();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(slotNumbers(fx), (std::vector<int>{1}));
  EXPECT_LT(fx.recorder.frames.size(), 320u);
  EXPECT_EQ(fx.m().vga().mode(), 3);  // text mode again
  EXPECT_EQ(player.at(runtime::kBlockAbort), 1);
  EXPECT_EQ(player.commands.back().n, 0);
}

TEST(Intro, SpaceInTheTitlePicturesSkipsTheZoomAndWithoutAPlayerTheLogoWaitsForAKey) {
  IntroFixture fx;
  fx.recorder.keys[300] = kSpace;
  // The warp runs its 1400 frames; then nothing but a key ends the wait.
  fx.recorder.keys[2500] = kSpace;
  pc::ExecResult result = fx.runIntro();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(slotNumbers(fx), (std::vector<int>{1, 3}));
  auto slots = fx.f.trace.events("slot");
  EXPECT_LT(frameOf(slots[1]), 310);
  auto exits = fx.f.trace.events("exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_GE(frameOf(exits[0]), 2500);
  EXPECT_LE(frameOf(exits[0]), 2505);
  expectLogoHandedOver(fx);
}

TEST(Intro, SpaceInTheZoomSkipsOnlyTheRestOfIt) {
  IntroFixture fx;
  FakePlayer player(fx.m());
  playMarks(player, fx.m(), 0, 0);
  fx.recorder.keys[654 * 4 + 60] = kSpace;
  pc::ExecResult result = fx.runIntro();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(slotNumbers(fx), (std::vector<int>{1, 2, 3}));
  auto slots = fx.f.trace.events("slot");
  EXPECT_LT(frameOf(slots[2]), 654 * 4 + 70);
  EXPECT_GE(frameOf(slots[2]), 654 * 4 + 58);  // the frame numbers count from 0
  EXPECT_GE(fx.recorder.frames.size(), 654u * 4 + 60 + 1400);
  expectLogoHandedOver(fx);
  EXPECT_EQ(player.at(runtime::kBlockAbort), 0);
}

}  // namespace
}  // namespace intro
