// The runtime as a program uses it: start-up, shutdown, panic, the clock.
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/keyboard_controller.h"
#include "pc/pit.h"
#include "pc/pmode.h"
#include "pc/vga/vga.h"
#include "runtime/clock.h"
#include "runtime/fake_player_testing.h"
#include "runtime/lzss3.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace runtime {
namespace {

using testing::FakePlayer;
using testing::MachineFixture;

// Runs the body as a DOS program with a Runtime of its own. A panic leaves through the DOS exit
// call, so it ends only that program, and the test goes on with the exit code in the result.
pc::ExecResult runProgram(pc::Machine& m, const std::function<int(Runtime&)>& body) {
  m.dos().registerProgram("test.004", [body](pc::Program& p) {
    Runtime rt(p.machine);
    return body(rt);
  });
  return m.dos().exec("test.004", "");
}

TEST(Panic, RestoresTheMachineAndPrintsBannerRuleAndMessage) {
  MachineFixture f;
  pc::Machine& m = *f.machine;
  FakePlayer player(m);
  // Taken before startUp installs anything, to compare with the handlers after the panic.
  pc::FarPtr irq0 = m.pmode().irqHandler(0), irq1 = m.pmode().irqHandler(1);
  // The return type is spelled out because the body has no return statement: panic does not come
  // back.
  auto result = runProgram(m, [&](Runtime& rt) -> int {
    rt.startUp();
    setUnchained(rt.machine);
    rt.takeOverTimer();
    rt.waitFrames(2);
    rt.machine.dos().setTime(1, 2, 3, 0);  // the stopped DOS clock, wrong by now
    rt.panic("Memoria 1 en DLCP");
  });
  std::string out = f.output.out;
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.status, 0x0001);  // normal termination, exit code 1
  // Host stdout in UTF-8: the rule of 50 x C4h shows as box-drawing lines.
  std::string rule;
  // U+2500 is the Unicode form of the code-page-437 character C4h.
  for (int i = 0; i < 50; ++i) rule += "\u2500";
  EXPECT_NE(out.find(std::string(kPanicBanner) + "\n\r" + rule + "\n\rMemoria 1 en DLCP\n\r"),
            std::string::npos)
      << out;
  // Text mode, the banner, the rule and the message on the screen.
  EXPECT_EQ(m.vga().mode(), 3);
  std::string screen = f.textScreen();
  size_t banner = screen.find(kPanicBanner);
  ASSERT_NE(banner, std::string::npos) << screen;
  // A screen row is 80 characters and one separator, so the same column one row down is 81 further
  // on, and two rows down 162.
  EXPECT_EQ(screen.substr(banner + 81, 50), std::string(50, char(0xC4)));
  EXPECT_EQ(screen.substr(banner + 162, 17), "Memoria 1 en DLCP");
  // Handlers and timer rate back, the player told, the DOS clock reset.
  EXPECT_EQ(m.pmode().irqHandler(0), irq0);
  EXPECT_EQ(m.pmode().irqHandler(1), irq1);
  // 65536 is the longest period of the timer chip and the usual DOS rate, about 18.2 ticks a
  // second.
  EXPECT_EQ(m.pit().period(), 65536u);
  EXPECT_EQ(player.at(kBlockAbort), 1);
  // The body set the hour to 1, so 12 can only come from restoreClock.
  EXPECT_EQ(m.dos().getTime().hour, 12);  // the battery clock's start time
  auto panics = f.trace.events("panic");
  ASSERT_EQ(panics.size(), 1u);
  EXPECT_NE(panics[0].find("Memoria 1 en DLCP"), std::string::npos);
  // The BIOS keyboard works again.
  m.keyboardController().press(0x1E, false);
  m.keyboardController().release(0x1E, false);
  // Lets 20 ms of virtual time pass so that the key's interrupts are handled before INT 16h asks
  // for the key.
  for (int i = 0; i < 20; ++i) m.spend(pc::kMillisecond);
  pc::Regs regs;
  regs.setAh(0x00);
  m.interrupt(0x16, regs);
  EXPECT_EQ(regs.al(), 'a');
}

TEST(Runtime, ShutdownAfterEscTellsThePlayerAndReturnsToTextMode) {
  struct Case {
    const char* what;
    uint8_t stopKey;
    uint8_t mode, abort;
  };
  // Only ESC brings text mode and the abort flag. Space and a normal end leave mode 13h on, as
  // shutDown does not touch the screen for them.
  for (Case c : {Case{"ESC", kStopEsc, 3, 1}, Case{"normal end", 0, 0x13, 0},
                 Case{"Space", kStopSpace, 0x13, 0}}) {
    MachineFixture f;
    pc::Machine& m = *f.machine;
    FakePlayer player(m);
    auto result = runProgram(m, [&](Runtime& rt) {
      rt.startUp();
      setUnchained(rt.machine);
      rt.takeOverTimer();
      rt.stopKey = c.stopKey;
      rt.shutDown();
      return 0;
    });
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(m.vga().mode(), c.mode) << c.what;
    EXPECT_EQ(player.at(kBlockAbort), c.abort) << c.what;
    ASSERT_GE(player.commands.size(), 2u);
    // Command 1 comes from takeOverTimer and command 0 from shutDown; what is sent between them is
    // left open.
    EXPECT_EQ(player.commands.front().n, 1) << c.what;
    EXPECT_EQ(player.commands.back().n, 0) << c.what;
    EXPECT_EQ(m.pit().period(), 65536u) << c.what;
  }
}

TEST(Runtime, StartUpTakesTheTransferBufferFirstAndBuildsCosTable) {
  MachineFixture f;
  pc::Machine& m = *f.machine;
  Runtime rt(m);
  // Read before startUp: the transfer buffer is the first block taken from low memory, so it must
  // begin exactly here.
  uint32_t lowTop = rt.memory.low().top;
  rt.startUp();
  EXPECT_EQ(rt.files.transferBuffer(), lowTop);
  EXPECT_EQ(rt.cosTable[0], 1 << 30);
  EXPECT_TRUE(rt.keyboard.installed());
  // No fake player was set up, and startUp has to get through without one.
  EXPECT_FALSE(rt.player.present());
  EXPECT_EQ(rt.videoBase, 0xA0000u);
  // shutDown is not run here, so the handler is taken out by hand.
  rt.keyboard.removeKeyboard();
}

TEST(Runtime, SeedRandomTakesTheBiosTickCount) {
  MachineFixture f;
  Runtime rt(*f.machine);
  Random fixed;
  uint32_t first = fixed.random();
  // Linear 46Ch is 0040:006Ch, the BIOS tick count.
  f.machine->write32(0x46C, 0x00012345);
  rt.rng.seedRandom(*f.machine);
  EXPECT_EQ(rt.rng.s0, 0x00012345u);
  EXPECT_EQ(rt.rng.s1, std::rotr(0x00012345u, 1));
  EXPECT_EQ(rt.rng.s2, std::rotr(0x00012345u, 2));
  EXPECT_NE(rt.rng.random(), first);
  // Seeding sets all three words, so with the same tick count it rewinds the generator, and the
  // next value is again the first one for this seed.
  rt.rng.seedRandom(*f.machine);
  EXPECT_EQ(rt.rng.random(), 0x09F8B06Au);  // worked out apart from this code
}

TEST(RestoreClock, SetsTheDosClockFromTheBatteryClock) {
  struct Case {
    int year;
  };
  // 1980 is the first year a DOS date can hold, and 2026 shows that the century is carried over as
  // well.
  for (Case c : {Case{1995}, Case{1980}, Case{2026}}) {
    pc::MachineConfig config;
    config.startYear = c.year;
    config.startMonth = 3;
    config.startDay = 14;
    config.startHour = 23;
    config.startMinute = 59;
    config.startSecond = 30;
    MachineFixture f(config);
    pc::Machine& m = *f.machine;
    // A wrong date and time first, so that the checks cannot pass unless restoreClock has set
    // every field.
    m.dos().setDate(1990, 1, 1);
    m.dos().setTime(0, 0, 0, 0);
    restoreClock(m);
    pc::DosDate d = m.dos().getDate();
    pc::DosTime t = m.dos().getTime();
    EXPECT_EQ(d.year, c.year);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 14);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 30);
  }
}

TEST(Lzss3Decode, WorksInPlaceOnLinearBuffersAndReleasesItsWindow) {
  MachineFixture f;
  Runtime rt(*f.machine);
  // 'x' then a distance-1 match of 9, four times over in one group; the
  // packed bytes sit at the end of the 40-byte output buffer.
  std::vector<uint8_t> stream = {0x55, 'x',  0x01, 0x06, 'y',  0x01, 0x06,
                                 'z',  0x01, 0x06, 'w',  0x01, 0x06};
  uint32_t buffer = rt.allocPreferHigh(40);
  // Marked after the output buffer is allocated, so equal marks at the end mean that the decoder's
  // own window was given back.
  MemoryMark before = rt.markMemory();
  // The 13 packed bytes fill offsets 27 to 39. Decoding in place works because writing stays
  // behind reading: after three letters 30 bytes are out and the next packed byte is at 37, and
  // the last match is read in full before offsets 31 to 39 are overwritten.
  std::memcpy(rt.ram(buffer + 40 - uint32_t(stream.size()), uint32_t(stream.size())), stream.data(),
              stream.size());
  size_t n =
      lzss3Decode(rt, buffer, 40, buffer + 40 - uint32_t(stream.size()), uint32_t(stream.size()));
  EXPECT_EQ(n, 40u);
  std::string out(reinterpret_cast<char*>(rt.ram(buffer, 40)), 40);
  EXPECT_EQ(out, std::string(10, 'x') + std::string(10, 'y') + std::string(10, 'z') +
                     std::string(10, 'w'));
  EXPECT_EQ(rt.markMemory().low, before.low);
  EXPECT_EQ(rt.markMemory().high, before.high);
}

TEST(Lzss3Decode, PanicsWithoutRoomForItsWindow) {
  pc::MachineConfig config;
  config.extendedMemory = 0;
  config.lowMemoryLimit = 40000;
  MachineFixture f(config);
  auto result = runProgram(*f.machine, [](Runtime& rt) {
    // With no extended memory, this leaves 8000 bytes in all, less than the window needs.
    rt.memory.allocAny(rt.memory.lowFree() - 8000);
    // Both lengths are 0, so there is nothing to decode, and the failure comes from the window
    // allocation alone.
    lzss3Decode(rt, 0x20000, 0, 0x20000, 0);
    return 0;
  });
  std::string out = f.output.out;
  // 1 is the exit code of panic; a normal return from the body would give 0.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(out.find("\n\rLZSS3\n\r"), std::string::npos);
}

}  // namespace
}  // namespace runtime
