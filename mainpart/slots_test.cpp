// Slots 1-3 back to back as the sequence runs them: the stop keys between
// them and the memory marks after each.
#include <gtest/gtest.h>

#include "mainpart/dots.h"
#include "mainpart/effect_fixture_testing.h"
#include "mainpart/melt.h"
#include "mainpart/program.h"
#include "mainpart/shatter.h"
#include "pc/dos/dos.h"

namespace mainpart {
namespace {

using testing::EffectFixture;

// One archive serves all the tests here. The ORBLORD pair is what loadShatterPicture reads, and
// testPicture(5) must stay the same as in the page comparisons below.
std::vector<runtime::testing::HandArchive::Member> members() {
  return {{"24000.PIX", testing::testPicture(9)},
          {"24000.PAL", testing::testPalette(3)},
          {"ORBLORD.PIX", testing::testPicture(5)},
          {"ORBLORD.PAL", testing::testPalette(1)}};
}

// Both ends are compared, so a block left behind at either one shows up.
bool sameMark(runtime::MemoryMark a, runtime::MemoryMark b) {
  return a.low == b.low && a.high == b.high;
}

TEST(Slots, SpaceDuringTheDotsStillRunsTheShatterAndEveryMarkComesBack) {
  EffectFixture fx(members());
  MainPart& part = *fx.part;
  runtime::MemoryMark before = fx.rt().markMemory();
  ASSERT_TRUE(enterSlot(part, 1, "melt"));
  screenMelt(part);
  EXPECT_TRUE(sameMark(fx.rt().markMemory(), before));
  ASSERT_TRUE(enterSlot(part, 2, "dots"));
  fx.recorder.keys[fx.recorder.frames.size() + 600] = testing::kSpace;  // after the title
  loadShatterPicture(part);
  dotsEffect(part);
  EXPECT_EQ(fx.rt().stopKey, runtime::kStopSpace);
  // Only the shatter picture's block is still taken.
  EXPECT_EQ(fx.rt().markMemory().high, before.high + kShatterBlock);
  // enterSlot turns away only Esc, and it clears the Space left by the dots. Without that reset
  // the shatter would leave its loop after one pass and miss the 240 frames expected below.
  ASSERT_TRUE(enterSlot(part, 3, "shatter"));
  size_t first = fx.recorder.frames.size();
  screenShatter(part);
  EXPECT_GE(fx.recorder.frames.size() - first, 240u);
  EXPECT_TRUE(sameMark(fx.rt().markMemory(), before));
  EXPECT_TRUE(fx.page(48000) == testing::testPicture(5));
  EXPECT_TRUE(enterSlot(part, 4, "landscape"));
}

TEST(Slots, SpaceInTheMeltAndInTheShatterEndOnlyThem) {
  EffectFixture fx(members());
  MainPart& part = *fx.part;
  runtime::MemoryMark before = fx.rt().markMemory();
  ASSERT_TRUE(enterSlot(part, 1, "melt"));
  fx.recorder.keys[fx.recorder.frames.size() + 30] = testing::kSpace;
  screenMelt(part);
  EXPECT_TRUE(sameMark(fx.rt().markMemory(), before));
  ASSERT_TRUE(enterSlot(part, 2, "dots"));
  fx.recorder.keys[fx.recorder.frames.size() + 100] = testing::kSpace;  // in the title
  loadShatterPicture(part);
  dotsEffect(part);
  ASSERT_TRUE(enterSlot(part, 3, "shatter"));
  fx.recorder.keys[fx.recorder.frames.size() + 50] = testing::kSpace;
  screenShatter(part);
  EXPECT_TRUE(sameMark(fx.rt().markMemory(), before));
  // The picture page is intact even after an early stop, because the shards are only drawn on the
  // other three.
  EXPECT_TRUE(fx.page(48000) == testing::testPicture(5));
}

TEST(Slots, EscInTheMeltOrTheShatterStillGivesTheMemoryBack) {
  EffectFixture fx(members());
  MainPart& part = *fx.part;
  runtime::MemoryMark before = fx.rt().markMemory();
  fx.recorder.keys[fx.recorder.frames.size() + 30] = testing::kEsc;
  // Called without enterSlot, which would refuse every slot after the first once Esc is set.
  screenMelt(part);
  EXPECT_EQ(fx.rt().stopKey, runtime::kStopEsc);
  EXPECT_TRUE(sameMark(fx.rt().markMemory(), before));
  // Cleared by hand in place of enterSlot. A leftover Esc would end the shatter after one pass,
  // and the key check below would pass on the old value.
  fx.rt().stopKey = 0;
  loadShatterPicture(part);  // slot 2's load, without its dots
  fx.recorder.keys[fx.recorder.frames.size() + 30] = testing::kEsc;
  screenShatter(part);
  EXPECT_EQ(fx.rt().stopKey, runtime::kStopEsc);
  EXPECT_TRUE(sameMark(fx.rt().markMemory(), before));
}

TEST(Slots, EscDuringTheDotsEndsTheShowAfterThem) {
  runtime::testing::MachineFixture f;
  f.putGameFile("lumenf.exe", runtime::testing::HandArchive::build(64, members()));
  testing::Recorder recorder(*f.machine);
  // Melt and title take about 540 frames, so frame 900 falls some 360 frames into the dots.
  recorder.keys[900] = testing::kEsc;  // melt ~230 frames, title ~310, then the dots
  f.machine->setFrameSink(&recorder);
  // Registers the program's entry function under a name, so exec runs the whole show inside the
  // test.
  f.machine->dos().registerProgram("lumenf.004", main);
  pc::ExecResult result = f.machine->dos().exec("lumenf.004", "");
  // The recorder is destroyed before the machine fixture, so the sink is taken away while it still
  // exists.
  f.machine->setFrameSink(nullptr);
  EXPECT_EQ(result.status, 0);
  auto slots = f.trace.events("slot");
  // enterSlot returns before its trace call on Esc, so the refused third slot leaves no event.
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_NE(slots[1].find("\"name\":\"dots\""), std::string::npos);
  // Mode 3 is the standard 80-column text mode, so the program has left graphics on its way out.
  EXPECT_EQ(f.machine->vga().mode(), 3);
}

}  // namespace
}  // namespace mainpart
