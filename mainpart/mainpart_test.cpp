#include <gtest/gtest.h>

#include "mainpart/main_part.h"
#include "mainpart/program.h"
#include "pc/dos/dos.h"
#include "pc/keyboard_controller.h"
#include "pc/vga/vga.h"
#include "runtime/fake_player_testing.h"
#include "runtime/machine_fixture_testing.h"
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

// The members a run of all slots needs besides the opening picture: the
// landscape ends the program when one of its path curves is missing, so each
// is there, empty (no segments).
std::vector<HandArchive::Member> showMembers() {
  std::vector<HandArchive::Member> members = {{"LOGO2.PIX", logoPicture()},
                                              {"LOGO1.PAL", logoPalette()}};
  for (const char* curve : {"LANDSPLX.DAT", "LANDSPLY.DAT", "LANDSPLH.DAT", "LANDSPLA.DAT"})
    members.push_back({curve, std::vector<uint8_t>(4, 0)});
  // The waves' set-up stops the show on a short file.
  for (auto [name, bytes] : {std::pair{"WAVHS.DAT", 8192}, std::pair{"WAVTEX.PIX", 64000},
                             std::pair{"WAVMAP.DAT", 5120}, std::pair{"WAVTEX.PAL", 768}})
    members.push_back({name, std::vector<uint8_t>(size_t(bytes), 100)});
  return members;
}

// What the screen held when slot 1 was entered (the effects change it
// afterwards); optionally presses ESC then, so the show ends after slot 1.
class SlotOneSnapshot : public pc::TraceSink {
 public:
  SlotOneSnapshot(pc::Machine& m, pc::TraceSink& next, bool escape)
      : m_(m), next_(next), escape_(escape) {
    m.setTraceSink(this);
  }
  void line(const std::string& json) override {
    if (json.find("\"event\":\"slot\"") != std::string::npos &&
        json.find("\"number\":1,") != std::string::npos) {
      for (uint32_t o = 0; o < 16000; ++o)
        for (int p = 0; p < 4; ++p) page48000[4 * o + p] = m_.vga().plane(p, 48000 + o);
      m_.vga().dac(dac.data());
      start = uint16_t(m_.vga().crtcRegister(0x0C) << 8 | m_.vga().crtcRegister(0x0D));
      mode = m_.vga().mode();
      taken = true;
      if (escape_) m_.keyboardController().press(0x01, false);
    }
    next_.line(json);
  }
  bool taken = false;
  std::vector<uint8_t> page48000 = std::vector<uint8_t>(64000);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768);
  uint16_t start = 0;
  uint8_t mode = 0;

 private:
  pc::Machine& m_;
  pc::TraceSink& next_;
  bool escape_;
};

// A player whose ticks run with its command 2 and whose marks have all
// passed, so every effect that waits for one ends at its first frame.
void tickWithEveryMarkPassed(FakePlayer& player, pc::Machine& m) {
  for (uint32_t k = 0; k < 23; ++k) player.set(runtime::kBlockMarks + k, 1);
  player.onPoll = [&player, &m] {
    uint32_t at = player.block() + runtime::kBlockTicks;
    m.write32(at, m.read32(at) + 1);
  };
}

pc::ExecResult runMainPart(pc::Machine& m) {
  m.dos().registerProgram("lumenf.004", main);
  return m.dos().exec("lumenf.004", "");
}

TEST(MainPart, FromTextModeShowsTheOpeningPictureAndRunsAllSlots) {
  MachineFixture f;
  f.putGameFile("lumenf.exe", HandArchive::build(1936, showMembers()));
  FakePlayer player(*f.machine);
  pc::Machine& m = *f.machine;
  tickWithEveryMarkPassed(player, m);
  SlotOneSnapshot atSlotOne(m, f.trace, false);
  auto result = runMainPart(*f.machine);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.status, 0);
  // Before the first slot: the picture on the page at 48000, its palette in
  // the DAC, that page shown.
  ASSERT_TRUE(atSlotOne.taken);
  EXPECT_EQ(atSlotOne.mode, 0x13);
  EXPECT_EQ(atSlotOne.page48000, logoPicture());
  EXPECT_EQ(atSlotOne.dac, logoPalette());
  EXPECT_EQ(atSlotOne.start, 48000);
  // (What the slots leave on screen is each effect's own test.)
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
  f.putGameFile("lumenf.exe", HandArchive::build(0, showMembers()));
  runtime::setUnchained(m);
  auto left = pattern(64000, 77);
  runtime::putChunky(m, 48000, left.data(), 16000);
  std::vector<uint8_t> pal(768, 21);
  runtime::setPalette(m, 0, 256, pal.data());
  SlotOneSnapshot atSlotOne(m, f.trace, true);
  auto result = runMainPart(m);
  EXPECT_EQ(result.status, 0);
  ASSERT_TRUE(atSlotOne.taken);
  EXPECT_EQ(atSlotOne.page48000, left);
  EXPECT_EQ(atSlotOne.dac, pal);
}

TEST(MainPart, TooLittleMemoryForTheOpeningPictureEndsWithEnMemoria) {
  pc::MachineConfig config;
  config.extendedMemory = 0;
  config.lowMemoryLimit = 40000;
  MachineFixture f(config);
  auto result = runMainPart(*f.machine);
  std::string out = f.output.out;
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

// Space at every frame: every slot ends after its first frame.
class SpaceEveryFrame : public pc::FrameSink {
 public:
  explicit SpaceEveryFrame(uint8_t& stopKey) : stopKey_(stopKey) {}
  void frame(const pc::FrameInfo&) override { stopKey_ = runtime::kStopSpace; }

 private:
  uint8_t& stopKey_;
};

// The memory tops as each slot is entered.
class MemoryAtEachSlot : public pc::TraceSink {
 public:
  MemoryAtEachSlot(runtime::Runtime& rt, pc::TraceSink& next) : rt_(rt), next_(next) {
    rt.machine.setTraceSink(this);
  }
  void line(const std::string& json) override {
    if (json.find("\"event\":\"slot\"") != std::string::npos) marks.push_back(rt_.markMemory());
    next_.line(json);
  }
  std::vector<runtime::MemoryMark> marks;

 private:
  runtime::Runtime& rt_;
  pc::TraceSink& next_;
};

TEST(MainPart, MemoryIsTheSameBeforeAndAfterTheSlots) {
  MachineFixture f;
  f.putGameFile("lumenf.exe", HandArchive::build(0, showMembers()));
  MainPart part(*f.machine);
  part.rt.startUp();
  SpaceEveryFrame space(part.rt.stopKey);
  f.machine->setFrameSink(&space);
  runtime::MemoryMark before = part.rt.markMemory();
  MemoryAtEachSlot atSlot(part.rt, f.trace);
  runSequence(part);
  part.rt.keyboard.removeKeyboard();
  EXPECT_EQ(part.rt.markMemory().low, before.low);
  EXPECT_EQ(part.rt.markMemory().high, before.high);
  // Each slot finds the memory the first found, but the shatter's (slot 2
  // keeps its picture for it), the waves run's and the morph run's (slot
  // 10's set-ups keep the waves' and the morph's data for them).
  ASSERT_EQ(atSlot.marks.size(), 12u);
  for (size_t i = 0; i < atSlot.marks.size(); ++i) {
    bool same = atSlot.marks[i].low == before.low && atSlot.marks[i].high == before.high;
    EXPECT_EQ(same, i + 1 != 3 && i + 1 != 11 && i + 1 != 12) << "slot " << i + 1;
  }
}

}  // namespace
}  // namespace mainpart
