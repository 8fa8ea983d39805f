/*
 * Runs both link forms against a fake player that records each command it gets and exposes the
 * bytes of its block. A test looks for the player first, since the links send nothing until
 * findPlayer succeeds. The onPoll hook stands for the player's progress: it changes the counter or
 * a mark during command 2, which is what lets the waiting loops end.
 */
#include "runtime/player_link.h"

#include <gtest/gtest.h>

#include "runtime/fake_player_testing.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/player_link16.h"

namespace runtime {
namespace {

using testing::FakePlayer;
using testing::MachineFixture;

TEST(PlayerLink, WithoutAPlayerEverythingIsANoOpReadingZero) {
  MachineFixture f;
  PlayerLink link(*f.machine);
  PlayerLink16 link16(*f.machine);
  EXPECT_FALSE(link.findPlayer());
  EXPECT_FALSE(link16.findPlayer());
  link.playerCommand(3);
  link16.playerCommand(0);
  link.restartTicks();
  link.jumpUnlessMark(1, 0x083C);  // must not wait for a mark that never comes
  link.signalAbort();
  link.setMusicVolume(10);
  EXPECT_EQ(link.playerTicks(), 0u);
  EXPECT_EQ(link16.playerTicks(), 0u);
  EXPECT_EQ(link.playerMark(3), 0);
  EXPECT_EQ(link.musicVolume(), 0);
  // The block check comes before traceCommand, so a command that is not sent leaves no trace
  // either.
  EXPECT_TRUE(f.trace.events("command").empty());
}

TEST(PlayerLink, WrongReplyWordsMeanNoPlayer) {
  MachineFixture f;
  // This player answers with another word than the default one, so it counts as absent and its
  // routine must not be reached.
  FakePlayer player(*f.machine, 0x1234);
  PlayerLink link(*f.machine);
  EXPECT_FALSE(link.findPlayer());
  link.playerCommand(1);
  EXPECT_TRUE(player.commands.empty());
}

TEST(PlayerLink, BothCallingFormsReachTheCommandRoutines) {
  MachineFixture f;
  FakePlayer player(*f.machine);
  PlayerLink link(*f.machine);
  PlayerLink16 link16(*f.machine);
  ASSERT_TRUE(link.findPlayer());
  ASSERT_TRUE(link16.findPlayer());
  EXPECT_EQ(link.blockAddress(), player.block());
  link.playerCommand(1);
  link16.playerCommand(3);
  link.playerCommand(2);
  link.playerCommand(2);
  ASSERT_EQ(player.commands.size(), 4u);
  EXPECT_EQ(player.commands[0].n, 1);
  EXPECT_FALSE(player.commands[0].form16);
  EXPECT_EQ(player.commands[1].n, 3);
  EXPECT_TRUE(player.commands[1].form16);
  auto traced = f.trace.events("command");
  ASSERT_EQ(traced.size(), 3u);  // a row of command 2 is traced once
  EXPECT_NE(traced[0].find("\"n\":1,\"form\":32"), std::string::npos) << traced[0];
  EXPECT_NE(traced[1].find("\"n\":3,\"form\":16"), std::string::npos) << traced[1];
  EXPECT_NE(traced[2].find("\"n\":2"), std::string::npos) << traced[2];

  // Four different bytes show a swapped or lost half in the two-word read of the 16-bit form.
  f.machine->write32(player.block() + kBlockTicks, 0x12345678);
  EXPECT_EQ(link.playerTicks(), 0x12345678u);
  EXPECT_EQ(link16.playerTicks(), 0x12345678u);
  player.set(kBlockMarks + 5, 1);
  EXPECT_EQ(link.playerMark(5), 1);
  link.setMusicVolume(33);
  EXPECT_EQ(player.at(kBlockVolume), 33);
  link.signalAbort();
  EXPECT_EQ(player.at(kBlockAbort), 1);
}

TEST(PlayerLink, RestartTicksPollsUntilTwentyFiveAndZeroes) {
  MachineFixture f;
  FakePlayer player(*f.machine);
  PlayerLink link(*f.machine);
  ASSERT_TRUE(link.findPlayer());
  // Starting above 25 proves the first zeroing: without it the loop would end after a single poll.
  f.machine->write32(player.block() + kBlockTicks, 1000);
  // 99 means no poll has been seen yet; later polls leave the first value alone.
  uint32_t seenAtFirstPoll = 99;
  player.onPoll = [&] {
    uint32_t t = f.machine->read32(player.block() + kBlockTicks);
    if (seenAtFirstPoll == 99) seenAtFirstPoll = t;
    f.machine->write32(player.block() + kBlockTicks, t + 1);
  };
  link.restartTicks();
  EXPECT_EQ(seenAtFirstPoll, 0u);
  // The counter is tested after each command: poll 1 makes it 1, poll 25 makes it 25 and ends the
  // loop.
  EXPECT_EQ(player.commands.size(), 25u);
  EXPECT_EQ(link.playerTicks(), 0u);
}

TEST(PlayerLink, JumpUnlessMarkAsksOnlyWhenTheMarkIsMissing) {
  struct Case {
    const char* what;
    bool markSet;
    bool jumpAsked;
  };
  for (Case c : {Case{"mark missing", false, true}, Case{"mark passed", true, false}}) {
    MachineFixture f;
    FakePlayer player(*f.machine);
    PlayerLink link(*f.machine);
    ASSERT_TRUE(link.findPlayer());
    if (c.markSet) player.set(kBlockMarks + 7, 1);
    int polls = 0;
    player.onPoll = [&] {
      // Mark 8 appears during the fourth poll and is tested right after it, so no fifth poll
      // follows, whether or not a jump was asked for.
      if (++polls == 4) player.set(kBlockMarks + 8, 1);
    };
    link.jumpUnlessMark(7, 0x193C);
    EXPECT_EQ(polls, 4) << c.what;  // command 2 until mark 8
    EXPECT_EQ(player.at(kBlockJumpRequest), c.jumpAsked ? 1 : 0) << c.what;
    EXPECT_EQ(player.at(kBlockJumpHigh), c.jumpAsked ? 0x19 : 0) << c.what;
    EXPECT_EQ(player.at(kBlockJumpLow), c.jumpAsked ? 0x3C : 0) << c.what;
  }
}

}  // namespace
}  // namespace runtime
