#include "credits/credits.h"

#include <gtest/gtest.h>

#include "credits/credits_fixture_testing.h"
#include "credits/script.h"
#include "pc/bios/bios.h"

namespace credits {
namespace {

class CreditsTest : public testing::CreditsFixture {
 protected:
  // Start-up with a player, up to the main loop.
  Credits& started(const std::string& argument = "2") {
    withPlayer();
    // 64 is a multiple of 16, so startShow's mask with 0xF0 keeps it whole and the ending fade
    // brings it to 0 in four passes.
    player().set(runtime::kBlockVolume, 64);
    setTicks(0);
    credits_ = std::make_unique<Credits>(machine());
    EXPECT_TRUE(startUp(*credits_, argument));
    startShow(*credits_);
    return *credits_;
  }
  // Passes with the tick counter at `tick`; the liquid steps they made.
  int passesAt(Credits& c, uint32_t tick, int passes) {
    setTicks(tick);
    int steps = 0;
    for (int i = 0; i < passes; ++i) {
      int parity = c.liquid.parity;
      runPass(c);
      // A pass makes at most one liquid step and flips the parity once with it, so a changed
      // parity counts as one step.
      steps += c.liquid.parity != parity;
    }
    return steps;
  }
  // Refers to the fixture's machine; as a member of the derived class it is destroyed before the
  // player and the machine.
  std::unique_ptr<Credits> credits_;
};

TEST(CreditsPacing, ArgumentSelectsWindowAndCount) {
  struct Case {
    const char* argument;
    int window, count;
  };
  // Text without leading digits counts as 0 and digits before other text still count, so "3rd" is
  // 3. The 20-digit number is held at 100000 instead of overflowing, and like 4 and -1 it takes
  // the default pacing.
  for (Case c : {Case{"0", 4, 1}, Case{"1", 1, 1}, Case{"2", 1, 2}, Case{"3", 1, 4},
                 Case{"4", 1, 2}, Case{"-1", 1, 2}, Case{"soppa", 4, 1}, Case{"3rd", 1, 4},
                 Case{"99999999999999999999", 1, 2}}) {
    Pacing p = pacingFor(c.argument);
    EXPECT_EQ(p.window, c.window) << c.argument;
    EXPECT_EQ(p.count, c.count) << c.argument;
  }
}

// startUp looks for the player last, after the fade to white and on to 16, 16, 0, so a failed
// start leaves that colour and chained mode behind.
TEST_F(CreditsTest, WithoutAPlayerItExitsWithOneOnAnOliveScreen) {
  pc::Program program{machine(), "lumenf.005", "2"};
  EXPECT_EQ(main(program), 1);
  auto d = dac();
  for (size_t e = 0; e < 256; ++e) {
    ASSERT_EQ(d[e * 3], 16);
    ASSERT_EQ(d[e * 3 + 1], 16);
    ASSERT_EQ(d[e * 3 + 2], 0);
  }
  EXPECT_EQ(machine().vga().sequencerRegister(4), 0x0E);  // chained again
  EXPECT_EQ(machine().vga().crtcRegister(0x14), 0x40);
}

TEST_F(CreditsTest, StartUpStartsTheMusicAndShowsTheCreditsColours) {
  Credits& c = started();
  ASSERT_GE(player().commands.size(), 2u);
  EXPECT_EQ(player().commands[0].n, 0);
  EXPECT_EQ(player().commands[1].n, 3);
  EXPECT_TRUE(player().commands[1].form16);
  EXPECT_EQ(dac(), c.working);
  EXPECT_EQ(c.volume, 64);
  for (size_t e = 0; e < 256; ++e) EXPECT_NE(c.working[e * 3], 63);
  // The background gives sky row y the colour y + 1, hence 11 in row 10.
  EXPECT_EQ(pixel(100, 10), 11);    // sky band
  EXPECT_EQ(pixel(100, 150), 151);  // flat liquid
}

TEST_F(CreditsTest, PacingLimitsStepsPerWindowOfTicks) {
  struct Case {
    const char* argument;
    std::vector<std::pair<uint32_t, int>> passes;  // tick, passes there
    int steps;
  };
  // A window opens at the tick of the first pass that finds the old one over, not on a fixed grid.
  // With argument 0 a window opened at tick 10 lasts through 14, and 15 opens the next.
  const Case cases[] = {
      // Argument 3: up to 4 steps in each 2-tick window.
      {"3", {{10, 6}, {11, 3}}, 4},
      {"3", {{10, 6}, {11, 3}, {12, 6}}, 8},
      // Argument 0: 1 step in each 5-tick window.
      {"0", {{10, 3}, {12, 3}, {14, 3}}, 1},
      {"0", {{10, 3}, {14, 3}, {15, 3}}, 2},
      // Argument 2: 2 steps in a 2-tick window.
      {"2", {{10, 5}, {11, 5}, {12, 5}}, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.argument);
    // started assigns a new player, which is built before the assignment frees the old one; the
    // resets make sure that the old pair is gone first, the credits before the player.
    credits_.reset();
    player_.reset();
    Credits& c = started(k.argument);
    int steps = 0;
    for (auto [tick, n] : k.passes) steps += passesAt(c, tick, n);
    EXPECT_EQ(steps, k.steps);
  }
}

TEST_F(CreditsTest, OnlyOneScriptEntryIsPassedAFrame) {
  Credits& c = started();
  passesAt(c, 800, 1);  // past the ends of entries 0 (398) and 1 (782)
  EXPECT_EQ(c.entry, 1);
  EXPECT_EQ(c.shift, 4);
  passesAt(c, 800, 1);
  EXPECT_EQ(c.entry, 2);
  passesAt(c, 800, 3);
  EXPECT_EQ(c.entry, 2);
  // Entry 10 has shift 3.
  for (int i = 0; i < 8; ++i) passesAt(c, 2800, 1);
  // Eight passes moved on one entry each, from 2 to 10, with the tick standing still.
  EXPECT_EQ(c.entry, 10);
  EXPECT_EQ(c.shift, 3);
}

TEST_F(CreditsTest, PhasesResetAndStartTheTerminal) {
  Credits& c = started();
  // A phase is left when its end is less than the tick, so 120 still belongs to phase 0 and 121 is
  // the first tick to leave it.
  passesAt(c, 120, 1);
  EXPECT_EQ(c.phase, 0);
  EXPECT_FALSE(c.terminal.cursorVisible);
  passesAt(c, 121, 1);
  EXPECT_EQ(c.phase, 1);
  EXPECT_TRUE(c.terminal.cursorVisible);
  passesAt(c, 151, 1);
  EXPECT_EQ(c.phase, 2);
  EXPECT_EQ(c.terminal.charTime, 151u);
  EXPECT_EQ(c.terminal.position, 0u);
  passesAt(c, 151, 1);  // phase 2 types from the next frame on
  EXPECT_GT(c.terminal.position, 0u);
}

TEST_F(CreditsTest, AKeyBeforeTheLoopIsFlushedALaterOneSeenWithinSixteenPasses) {
  withPlayer();
  setTicks(0);
  Credits c(machine());
  ASSERT_TRUE(startUp(c, "2"));
  pressKey(0x39);  // Space, before the buffer is emptied
  ASSERT_FALSE(machine().bios().keyBufferEmpty());
  startShow(c);
  EXPECT_TRUE(machine().bios().keyBufferEmpty());
  uint32_t t = 0;
  // The frame counter starts at 1 and the keyboard is read when it reaches a multiple of 16, here
  // in passes 15 and 31. Any 16 passes in a row therefore contain one reading.
  for (int i = 0; i < 40; ++i) {
    setTicks(t++);
    runPass(c);
  }
  EXPECT_FALSE(c.ending);
  pressKey(0x1E);  // 'a': consumed and ignored
  for (int i = 0; i < 16; ++i) {
    setTicks(t++);
    runPass(c);
  }
  EXPECT_TRUE(machine().bios().keyBufferEmpty());
  EXPECT_FALSE(c.ending);
  pressKey(0x39);
  for (int i = 0; i < 16 && !c.ending; ++i) {
    setTicks(t++);
    runPass(c);
  }
  EXPECT_TRUE(c.ending);
  EXPECT_FALSE(c.aborted);
}

TEST_F(CreditsTest, TheLastEntryEndsAfterExactlyThirtyTwoPasses) {
  Credits& c = started();
  uint32_t t = 20000;
  int guard = 0;
  // Tick 20000 lies past the entries' ends, so the script moves on by one entry a pass and 41
  // passes reach the last.
  while (c.entry < kScriptEntries - 1 && guard++ < 100) {
    setTicks(t++);
    runPass(c);
  }
  ASSERT_EQ(c.entry, kScriptEntries - 1);
  // The entry changes after the routine has run, so the last entry's own routine first runs in the
  // next pass. That pass already takes the fade level from 32 to 31, and the 32nd takes it to 0.
  int passes = 0;
  bool more = true;
  while (more && passes < 100) {
    setTicks(t++);
    more = runPass(c);
    ++passes;
  }
  EXPECT_EQ(passes, 32);
  EXPECT_EQ(player().at(runtime::kBlockVolume), 0);
  // The picture sank into a very dark red.
  auto d = dac();
  for (size_t e = 1; e < 256; ++e) {
    ASSERT_LE(d[e * 3], 6);
    ASSERT_LE(d[e * 3 + 1], 1);
  }
  shutDown(c);
  EXPECT_EQ(machine().vga().mode(), 3);
  EXPECT_EQ(player().at(runtime::kBlockAbort), 0);
}

TEST_F(CreditsTest, EscapeFadesTheSameWayThenStopsTheShow) {
  Credits& c = started();
  uint32_t t = 200;
  pressKey(0x01);
  int passes = 0;
  while (!c.ending && passes < 20) {
    setTicks(t++);
    runPass(c);
    ++passes;
  }
  ASSERT_TRUE(c.ending);
  ASSERT_TRUE(c.aborted);
  // The pass that reads the key also makes the first fade step: level 32 to 31, volume 64 to 48.
  // The count of fade passes below therefore starts at 1.
  EXPECT_EQ(c.fadeLevel, 31);
  EXPECT_EQ(player().at(runtime::kBlockVolume), 48);
  std::vector<uint8_t> volumes;
  int fadePasses = 1;
  bool more = true;
  while (more && fadePasses < 100) {
    setTicks(t++);
    more = runPass(c);
    volumes.push_back(player().at(runtime::kBlockVolume));
    ++fadePasses;
  }
  EXPECT_EQ(fadePasses, 32);
  // At 0 the volume is no longer lowered; another 16 off would wrap the byte to 240.
  EXPECT_EQ(std::vector<uint8_t>(volumes.begin(), volumes.begin() + 4),
            (std::vector<uint8_t>{32, 16, 0, 0}));
  shutDown(c);
  EXPECT_EQ(player().at(runtime::kBlockAbort), 1);
  EXPECT_EQ(machine().vga().mode(), 3);
}

}  // namespace
}  // namespace credits

namespace credits {
namespace {

// The player's tick counter running 200 times as fast as the music's
// clock from command 3 on, so that a whole run takes a few hundred passes.
class FastTicks : public pc::Device {
 public:
  FastTicks(pc::Machine& m, runtime::testing::FakePlayer& p) : m_(m), p_(p) {}
  // Asks for no event of its own; the counter is brought up to date when the machine advances the
  // device.
  pc::Time nextEvent(pc::Time) const override { return pc::kNever; }
  void advanceTo(pc::Time t) override {
    bool started = false;
    for (auto c : p_.commands) started = started || c.n == 3;
    if (!started) return;
    // Time counts from the first advance after command 3, so the counter starts at 0; -1 marks
    // that it has not begun.
    if (start_ < 0) start_ = t;
    // One tick is 100 microseconds: a pass charged with 3 ms adds 30 ticks, and 13394 ticks take
    // at most about 447 passes.
    m_.write32(p_.block() + runtime::kBlockTicks,
               uint32_t((t - start_) / (100 * pc::kMicrosecond)));
  }

 private:
  pc::Machine& m_;
  runtime::testing::FakePlayer& p_;
  pc::Time start_ = -1;
};

TEST_F(CreditsTest, MainRunsTheWholeScriptAndReturnsToTextMode) {
  withPlayer();
  player().set(runtime::kBlockVolume, 64);
  FastTicks ticks(machine(), player());
  machine().addDevice(&ticks);
  pc::Program program{machine(), "lumenf.005", "3"};
  EXPECT_EQ(main(program), 0);
  // The device is a local object and must leave the machine before it goes out of scope.
  machine().removeDevice(&ticks);
  EXPECT_EQ(machine().vga().mode(), 3);
  EXPECT_EQ(player().at(runtime::kBlockVolume), 0);
  EXPECT_EQ(player().at(runtime::kBlockAbort), 0);
  EXPECT_GT(machine().read32(player().block() + runtime::kBlockTicks), 13394u);
}

}  // namespace
}  // namespace credits
