#include "mainpart/mainpart.h"

#include <gtest/gtest.h>

#include "mainpart/main_part.h"
#include "pc/dos/dos.h"
#include "pc/vga/vga.h"
#include "runtime/fake_player_test.h"
#include "runtime/machine_fixture_test.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::HandArchive;
using runtime::testing::MachineFixture;
using runtime::testing::pattern;

std::vector<uint8_t> logoPicture() {
  std::vector<uint8_t> p(64000);
  for (int i = 0; i < 64000; ++i) p[i] = uint8_t((i % 320) + (i / 320));
  return p;
}
std::vector<uint8_t> logoPalette() {
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 768; ++i) p[i] = uint8_t((i * 5) % 64);
  return p;
}

pc::ExecResult runMainPart(pc::Machine& m) {
  m.dos().registerProgram("lumenf.004", main);
  return m.dos().exec("lumenf.004", "");
}

TEST(MainPart, FromTextModeShowsTheOpeningPictureAndRunsAllSlots) {
  MachineFixture f;
  f.putGameFile("lumenf.exe", HandArchive::build(1936, {{"LOGO2.PIX", logoPicture()},
                                                        {"LOGO1.PAL", logoPalette()}}));
  FakePlayer player(*f.machine);
  auto result = runMainPart(*f.machine);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.status, 0);
  pc::Machine& m = *f.machine;
  // The picture on the page at 48000, its palette in the DAC, that page shown.
  EXPECT_EQ(m.vga().mode(), 0x13);
  auto pic = logoPicture();
  for (int i : {0, 1, 2, 3, 321, 63999})
    EXPECT_EQ(m.vga().plane(i % 4, 48000 + i / 4), pic[i]) << i;
  std::vector<uint8_t> dac(768);
  m.vga().dac(dac.data());
  EXPECT_EQ(dac, logoPalette());
  EXPECT_EQ(runtime::readCrtc(m, 0x0C) << 8 | runtime::readCrtc(m, 0x0D), 48000);
  // Twelve slots in order, between the player's commands 1 and 0.
  auto slots = f.trace.events("slot");
  ASSERT_EQ(slots.size(), 12u);
  EXPECT_NE(slots[0].find("\"number\":1,\"name\":\"melt\""), std::string::npos) << slots[0];
  EXPECT_NE(slots[11].find("\"number\":12,"), std::string::npos) << slots[11];
  ASSERT_GE(player.commands.size(), 2u);
  EXPECT_EQ(player.commands.front().n, 1);
  EXPECT_EQ(player.commands.back().n, 0);
  EXPECT_EQ(player.at(runtime::kBlockAbort), 0);
}

TEST(MainPart, AfterTheIntroInMode13hNothingNewIsDrawn) {
  MachineFixture f;
  pc::Machine& m = *f.machine;
  f.putGameFile("lumenf.exe", HandArchive::build(
                                  0, {{"LOGO2.PIX", logoPicture()}, {"LOGO1.PAL", logoPalette()}}));
  runtime::setUnchained(m);
  auto left = pattern(64000, 77);
  runtime::putChunky(m, 48000, left.data(), 16000);
  std::vector<uint8_t> pal(768, 21);
  runtime::setPalette(m, 0, 256, pal.data());
  auto result = runMainPart(m);
  EXPECT_EQ(result.status, 0);
  for (int i : {0, 5, 1000, 63999}) EXPECT_EQ(m.vga().plane(i % 4, 48000 + i / 4), left[i]) << i;
  std::vector<uint8_t> dac(768);
  m.vga().dac(dac.data());
  EXPECT_EQ(dac, pal);
}

TEST(MainPart, TooLittleMemoryForTheOpeningPictureEndsWithEnMemoria) {
  pc::MachineConfig config;
  config.extendedMemory = 0;
  config.lowMemoryLimit = 40000;
  MachineFixture f(config);
  ::testing::internal::CaptureStdout();
  auto result = runMainPart(*f.machine);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(out.find("\n\rEn memoria\n\r"), std::string::npos) << out;
  EXPECT_EQ(f.machine->vga().mode(), 3);
  EXPECT_NE(f.textScreen().find("En memoria"), std::string::npos);
  EXPECT_TRUE(f.trace.events("slot").empty());
}

TEST(MainPart, SlotsAreEnteredWithStopKeyClearedUnlessEscEndedThePrevious) {
  struct Case {
    const char* what;
    int number;
    uint8_t stopKey;
    bool entered;
  };
  const Case cases[] = {
      {"ESC after a slot skips the rest", 5, runtime::kStopEsc, false},
      {"Space ends only the slot", 5, runtime::kStopSpace, true},
      {"running", 5, 0, true},
      {"the first slot always runs", 1, runtime::kStopEsc, true},
      {"other keys never stop", 9, 0x1E, true},
  };
  for (const Case& c : cases) {
    MachineFixture f;
    MainPart part(*f.machine);
    part.rt.stopKey = c.stopKey;
    EXPECT_EQ(enterSlot(part, c.number, "x"), c.entered) << c.what;
    EXPECT_EQ(part.rt.stopKey, c.entered ? 0 : c.stopKey) << c.what;
    EXPECT_EQ(f.trace.events("slot").size(), c.entered ? 1u : 0u) << c.what;
  }
}

TEST(MainPart, MemoryIsTheSameBeforeAndAfterTheSlots) {
  MachineFixture f;
  MainPart part(*f.machine);
  runtime::MemoryMark before = part.rt.markMemory();
  runSequence(part);
  EXPECT_EQ(part.rt.markMemory().low, before.low);
  EXPECT_EQ(part.rt.markMemory().high, before.high);
}

}  // namespace
}  // namespace mainpart
