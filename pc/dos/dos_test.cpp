// The DOS on a whole machine: exec and its status words, int 21h, the
// clock, the vectors it installs, standard output.
#include "pc/dos/dos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "pc/captured_output_testing.h"
#include "pc/dos/temp_folders_testing.h"

namespace pc {
namespace {

using testing::TempFolders;

// Keeps the trace lines in the order they arrive, so a test can check both their number and their
// positions.
class TraceLines : public TraceSink {
 public:
  void line(const std::string& json) override { lines.push_back(json); }
  std::vector<std::string> lines;
};

// A fresh machine on temporary folders for each test, without a mouse. The sinks are attached once
// the machine is built, so they hold what the test itself causes.
class DosMachineTest : public ::testing::Test {
 protected:
  static MachineConfig configFor(const TempFolders& dirs, bool mouse = false) {
    MachineConfig config;
    config.folders = dirs.folders();
    config.mousePresent = mouse;
    return config;
  }
  DosMachineTest() : machine(configFor(dirs)) {
    machine.setTraceSink(&trace);
    machine.setOutputSink(&output);
  }
  Dos& dos() { return machine.dos(); }

  // Puts an ASCIZ string into conventional memory.
  void poke(uint32_t linear, const std::string& text) {
    // The extra byte is the closing zero that ends the string for DOS. Addresses are linear:
    // 2000:0100 is 0x2000 * 16 + 0x100 = 0x20100.
    std::memcpy(machine.ram(linear, uint32_t(text.size() + 1)), text.c_str(), text.size() + 1);
  }
  // Works on a copy of the registers and returns what the service left in them. After a failed
  // call the carry flag is set and AX holds the DOS error.
  Regs call21(Regs regs) {
    machine.interrupt(0x21, regs);
    return regs;
  }

  // Must stay ahead of the machine: members are built in the order of declaration, and the
  // machine's configuration is made from these folders.
  TempFolders dirs;
  pc::testing::CapturedOutput output;  // declared first: the machine writes to it
  Machine machine;
  TraceLines trace;
};

// The high byte of the expected status is the type of ending, the low byte the exit code. A fault
// counts as type 2 with code FFh, hence 0x02FF, and staying resident is type 3.
TEST_F(DosMachineTest, ExecGivesTheStatusWordOfEveryWayOfEnding) {
  struct EndCase {
    const char* what;
    std::function<int(Program&)> main;
    uint16_t status;
  };
  const EndCase cases[] = {
      {"return 0", [](Program&) { return 0; }, 0x0000},
      {"return 1", [](Program&) { return 1; }, 0x0001},
      {"return 2", [](Program&) { return 2; }, 0x0002},
      {"return 0x1234 keeps the low byte", [](Program&) { return 0x1234; }, 0x0034},
      {"exit 2", [](Program& p) -> int { p.machine.dos().exit(2); }, 0x0002},
      {"Ctrl-C", [](Program& p) -> int { p.machine.dos().terminate(0, 1); }, 0x0100},
      {"resident", [](Program& p) -> int { p.machine.dos().terminate(0, 3); }, 0x0300},
      {"int 21h 4Ch",
       [](Program& p) -> int {
         Regs r;
         // AH selects the service and AL is the exit code. The expected 7 can only come from AL,
         // because the return below would give 0.
         r.eax = 0x4C07;
         p.machine.interrupt(0x21, r);
         return 0;
       },
       0x0007},
      {"a fault", [](Program&) -> int { throw std::runtime_error("boom"); }, 0x02FF},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Registering the name again replaces the program of the case before. Starting it in upper
    // case shows that the lookup ignores case.
    dos().registerProgram("prog.exe", c.main);
    ExecResult result = dos().exec("PROG.EXE", "");
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.status, c.status);
    // However the program ended, exec must have taken it off the stack again.
    EXPECT_TRUE(machine.programStack().empty());
  }
}

TEST_F(DosMachineTest, AMissingProgramIsAnErrorWithoutStatusOrTrace) {
  ExecResult result = dos().exec("nothere.exe", "x");
  EXPECT_EQ(result.error, kDosFileNotFound);
  EXPECT_EQ(result.status, 0);
  // exec looks the name up before it pushes the program or traces its start, so a failed lookup
  // leaves no line.
  EXPECT_TRUE(trace.lines.empty());
  Regs r;
  r.eax = 0x4B00;
  // DX stays 0, so DS:DX points to the name at 2000:0000.
  r.ds = 0x2000;
  poke(0x20000, "NOTHERE.EXE");
  r = call21(r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax(), kDosFileNotFound);
}

// Each parent adds 1 to the status of its child: 40 from the innermost, 41 from the middle one, 42
// from the outer one. The result therefore proves that each status reached the right parent.
TEST_F(DosMachineTest, ThreeProgramsNestWithTailsStackAndTrace) {
  std::vector<std::string> innermostStack;
  std::string innerTail;
  dos().registerProgram("outer.exe", [](Program& p) {
    ExecResult r = p.machine.dos().exec("middle.exe", "m");
    return int(r.status) + 1;
  });
  dos().registerProgram("middle.exe", [](Program& p) {
    // The double space must arrive as it is; the tail is passed on as one string and not split
    // into words.
    ExecResult r = p.machine.dos().exec("inner.exe", "deep  args");
    return int(r.status) + 1;
  });
  dos().registerProgram("inner.exe", [&](Program& p) {
    innermostStack = p.machine.programStack();
    innerTail = p.tail;
    return 40;
  });
  ExecResult result = dos().exec("outer.exe", "o");
  EXPECT_EQ(result.status, 42);
  EXPECT_EQ(innermostStack, (std::vector<std::string>{"outer.exe", "middle.exe", "inner.exe"}));
  EXPECT_EQ(innerTail, "deep  args");
  ASSERT_EQ(trace.lines.size(), 6u);
  EXPECT_NE(trace.lines[0].find("\"start\""), std::string::npos);
  EXPECT_NE(trace.lines[0].find("outer.exe"), std::string::npos);
  EXPECT_NE(trace.lines[2].find("inner.exe"), std::string::npos);
  EXPECT_NE(trace.lines[3].find("\"exit\""), std::string::npos);
  EXPECT_NE(trace.lines[3].find("40"), std::string::npos);
  EXPECT_NE(trace.lines[5].find("42"), std::string::npos);
}

TEST_F(DosMachineTest, AFaultInANestedProgramEndsOnlyThatProgramAndItsResources) {
  TempFolders::put(dirs.folders().game, "DATA.BIN", "data");
  int childHandle = -1;
  uint16_t childSegment = 0;
  bool parentWentOn = false;
  dos().registerProgram("child.exe", [&](Program& p) -> int {
    childHandle = p.machine.dos().open("data.bin", "rb");
    childSegment = p.machine.dos().allocate(0x100);
    throw std::out_of_range("a stray pointer");
  });
  dos().registerProgram("parent.exe", [&](Program& p) {
    ExecResult r = p.machine.dos().exec("child.exe", "");
    EXPECT_EQ(r.status, 0x02FF);
    parentWentOn = true;
    return 9;
  });
  EXPECT_EQ(dos().exec("parent.exe", "").status, 9);
  EXPECT_TRUE(parentWentOn);
  // Shows that the child did open its file, otherwise the bad handle below would prove nothing.
  ASSERT_GE(childHandle, 5);
  char byte;
  EXPECT_EQ(dos().read(childHandle, &byte, 1), -kDosBadHandle);
  // The block began at segment 0x1000, linear 0x10000. Free memory starts there again afterwards,
  // so the block was released although the child never freed it.
  EXPECT_EQ(childSegment, 0x1000);
  EXPECT_EQ(dos().freeConventionalStart(), 0x10000u);
}

TEST_F(DosMachineTest, AProgramThatStartsItselfForeverRunsOutOfMemoryNotOfStack) {
  int deepest = 0;
  uint16_t refusal = 0;
  dos().registerProgram("loop.exe", [&](Program& p) {
    deepest = std::max(deepest, int(p.machine.programStack().size()));
    ExecResult r = p.machine.dos().exec("loop.exe", "");
    // Only the innermost copy sees an error. The copies above it get a successful start, and the
    // condition keeps them from overwriting the refusal with 0.
    if (r.error) refusal = r.error;
    return 0;
  });
  EXPECT_EQ(dos().exec("loop.exe", "").status, 0);
  EXPECT_EQ(refusal, kDosNoMemory);
  // 32 copies run nested and the start of the next one is refused. The refusal is an ordinary
  // result of exec, so each copy still returns 0.
  EXPECT_EQ(deepest, 32);
  EXPECT_TRUE(machine.programStack().empty());
}

// HostQuit is the one exception that exec passes on instead of turning it into a status word. It
// still cleans up at each level, which the empty stack at the end shows.
TEST_F(DosMachineTest, AHostQuitUnwindsEveryProgram) {
  dos().registerProgram("inner.exe", [](Program&) -> int { throw HostQuit{3, "stop"}; });
  dos().registerProgram("outer.exe", [](Program& p) {
    p.machine.dos().exec("inner.exe", "");
    ADD_FAILURE() << "the parent must not go on";
    return 0;
  });
  try {
    dos().exec("outer.exe", "");
    ADD_FAILURE() << "HostQuit was swallowed";
  } catch (const HostQuit& quit) {
    EXPECT_EQ(quit.status, 3);
  }
  EXPECT_TRUE(machine.programStack().empty());
}

// Follows one file through create, write, seek, read, cut, close, rename and delete, using only
// registers and memory. The registers are cleared between most calls so that no value left by one
// service can help the next.
TEST_F(DosMachineTest, Int21FileServicesOnBuffersInConventionalMemory) {
  const uint16_t seg = 0x2000;
  poke(0x20000, "C:\\TEST.TXT");
  poke(0x20100, "hello, dos");
  Regs r;
  // AH = 3Ch creates the file named at DS:DX and returns its handle in AX.
  r.eax = 0x3C00;
  r.ds = seg;
  r.edx = 0;
  r = call21(r);
  ASSERT_FALSE(r.carry);
  uint16_t handle = r.ax();
  EXPECT_GE(handle, 5);

  r = Regs{};
  r.eax = 0x4000;
  r.ebx = handle;
  // "hello, dos" is exactly 10 bytes; the closing zero that poke added is not written.
  r.ecx = 10;
  r.ds = seg;
  r.edx = 0x100;
  r = call21(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax(), 10);

  r = Regs{};  // seek to 7 from the start
  r.eax = 0x4200;
  r.ebx = handle;
  r.edx = 7;
  r = call21(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax(), 7);
  // The new position comes back in DX:AX, so a small one leaves DX at 0.
  EXPECT_EQ(r.dx(), 0);

  r = Regs{};
  r.eax = 0x3F00;
  r.ebx = handle;
  // Asks for more than there is: from position 7 of 10 only the 3 bytes of "dos" remain, and a
  // short read is no error.
  r.ecx = 100;
  r.ds = seg;
  r.edx = 0x200;
  r = call21(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.ram(0x20200, 3)), 3), "dos");

  r = Regs{};  // back to 5 from the end, then cut the file there
  r.eax = 0x4202;
  r.ebx = handle;
  // CX:DX is one signed 32-bit offset. FFFF:FFFB is -5, and 10 - 5 gives position 5.
  r.ecx = 0xFFFF;
  r.edx = 0xFFFB;
  r = call21(r);
  EXPECT_EQ(r.ax(), 5);
  r = Regs{};
  // CX is 0 here. A write of no bytes cuts the file at its current position, which leaves "hello".
  r.eax = 0x4000;
  r.ebx = handle;
  r = call21(r);
  EXPECT_FALSE(r.carry);

  r = Regs{};
  r.eax = 0x3E00;
  r.ebx = handle;
  r = call21(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(TempFolders::get(dirs.folders().driveC, "TEST.TXT"), "hello");
  r = call21(r);  // closed twice
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax(), kDosBadHandle);

  poke(0x20300, "C:\\RENAMED.TXT");
  r = Regs{};
  r.eax = 0x5600;
  r.ds = seg;
  r.es = seg;
  // ES:DI points to the new name. DX is 0, so DS:DX still finds the old name at 2000:0000.
  r.edi = 0x300;
  r = call21(r);
  EXPECT_FALSE(r.carry);
  r = Regs{};
  r.eax = 0x4100;
  r.ds = seg;
  r.edx = 0x300;
  r = call21(r);
  EXPECT_FALSE(r.carry);
  // Empty only if the delete found the file under its new name and the rename left nothing under
  // the old one.
  EXPECT_TRUE(TempFolders::snapshot(dirs.folders().driveC).empty());

  // A parent folder, another drive and a host path: all three are refused for their form, with
  // error 3.
  for (const char* refused : {"..\\X.TXT", "D:\\X.TXT", "/tmp/X.TXT"}) {
    SCOPED_TRACE(refused);
    poke(0x20000, refused);
    r = Regs{};
    r.eax = 0x3C00;
    r.ds = seg;
    r = call21(r);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax(), kDosPathNotFound);
  }
}

TEST_F(DosMachineTest, Int21ExecReadsTheParameterBlockAnd4DhGivesTheStatus) {
  std::string seenTail;
  dos().registerProgram("child.exe", [&](Program& p) -> int {
    seenTail = p.tail;
    Regs r;
    r.eax = 0x4C03;
    p.machine.interrupt(0x21, r);
    return 0;
  });
  poke(0x20000, "CHILD.EXE");
  // Parameter block at 2000:0100, tail at 2000:0200.
  uint8_t* block = machine.ram(0x20100, 14);
  std::memset(block, 0, 14);
  // Bytes 2 to 5 hold the far pointer to the tail, low byte first: offset 0x0200, then segment
  // 0x2000.
  block[2] = 0x00;
  block[3] = 0x02;
  block[4] = 0x00;
  block[5] = 0x20;
  // The tail starts with its length, 0x0C = 12 for the space and the 11 characters of "hello
  // world"; the carriage return is not counted. The program sees the text without the leading
  // space.
  const char tail[] = "\x0C hello world\r";
  std::memcpy(machine.ram(0x20200, sizeof tail), tail, sizeof tail);
  Regs r;
  r.eax = 0x4B00;
  r.ds = 0x2000;
  r.es = 0x2000;
  // ES:BX points to the parameter block, DS:DX to the program name.
  r.ebx = 0x100;
  r = call21(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(seenTail, "hello world");
  r = Regs{};
  // AH = 4Dh returns the status word of the program that ended last: type 0, code 3.
  r.eax = 0x4D00;
  r = call21(r);
  EXPECT_EQ(r.ax(), 0x0003);
}

TEST_F(DosMachineTest, TheDosClockStartsFromTheBatteryClockAndRefusesBadDates) {
  DosDate date = dos().getDate();
  EXPECT_EQ(date.year, 1995);
  EXPECT_EQ(date.month, 6);
  EXPECT_EQ(date.day, 24);
  EXPECT_EQ(date.weekday, 6);
  EXPECT_EQ(dos().getTime().hour, 12);

  EXPECT_FALSE(dos().setDate(1979, 12, 31));
  EXPECT_FALSE(dos().setDate(2100, 1, 1));
  EXPECT_FALSE(dos().setDate(1995, 2, 29));
  EXPECT_FALSE(dos().setTime(24, 0, 0, 0));
  // The refused calls must have left the old date in place.
  EXPECT_EQ(dos().getDate().year, 1995);

  Regs r;
  r.eax = 0x2B00;
  // CX is the year, DH the month and DL the day. AL comes back as 0 when the date is taken and as
  // FFh when it is refused.
  r.ecx = 2001;
  r.edx = 0x0203;  // 3 February
  r = call21(r);
  EXPECT_EQ(r.al(), 0);
  r = Regs{};
  r.eax = 0x2A00;
  r = call21(r);
  EXPECT_EQ(r.cx(), 2001);
  EXPECT_EQ(r.dh(), 2);
  EXPECT_EQ(r.dl(), 3);
  EXPECT_EQ(r.al(), 6);  // a Saturday
  r = Regs{};
  r.eax = 0x2B00;
  r.ecx = 1979;
  r.edx = 0x0101;
  r = call21(r);
  EXPECT_EQ(r.al(), 0xFF);

  r = Regs{};
  r.eax = 0x2D00;
  // CH and CL are hour and minute, DH and DL second and hundredths.
  r.ecx = 0x0102;  // 01:02
  r.edx = 0x0304;  // 03.04
  r = call21(r);
  EXPECT_EQ(r.al(), 0);
  r = Regs{};
  r.eax = 0x2C00;
  r = call21(r);
  EXPECT_EQ(r.ch(), 1);
  EXPECT_EQ(r.cl(), 2);
  EXPECT_EQ(r.dh(), 3);

  // The battery clock keeps its own date: only the DOS clock changed.
  machine.outb(0x70, 0x09);
  // Register 9 of the battery clock is the year in BCD: 0x95 stands for 95, although DOS now says
  // 2001.
  EXPECT_EQ(machine.inb(0x71), 0x95);
}

TEST_F(DosMachineTest, EveryFileServiceIsAPollPoint) {
  TempFolders::put(dirs.folders().game, "DATA.BIN", "data");
  // In the deterministic clock each poll point costs its fixed time.
  const Time cost = machine.config().pollCost;
  // Returns the virtual time that a call used up.
  auto costs = [&](const std::function<void()>& call) {
    Time before = machine.now();
    call();
    return machine.now() - before;
  };
  int h = -1;
  char buf[4];
  EXPECT_GE(costs([&] { h = dos().open("DATA.BIN", "rb"); }), cost);
  EXPECT_GE(costs([&] { dos().read(h, buf, 4); }), cost);
  EXPECT_GE(costs([&] { dos().seek(h, 0, 0); }), cost);
  EXPECT_GE(costs([&] { dos().close(h); }), cost);
  // Two services run here, create and then close, so the time is at least twice the cost of one.
  EXPECT_GE(costs([&] { dos().close(dos().create("C:\\X.TXT")); }), 2 * cost);
  EXPECT_GE(costs([&] { dos().rename("C:\\X.TXT", "C:\\Y.TXT"); }), cost);
  EXPECT_GE(costs([&] { dos().remove("C:\\Y.TXT"); }), cost);
  EXPECT_GE(costs([&] { dos().getTime(); }), cost);
}

TEST_F(DosMachineTest, TheMultiplexChainEndsInAHandlerThatAnswersNothing) {
  // The vector must not be null, since a resident program that hooks 2Fh calls on to whatever it
  // found there.
  FarPtr end = machine.getVector(0x2F);
  EXPECT_FALSE(end.isNull());
  Regs r;
  r.eax = 0xF100;
  r.ebx = 0x1234;
  Regs before = r;
  machine.interrupt(0x2F, r);
  EXPECT_EQ(r.eax, before.eax);
  EXPECT_EQ(r.ebx, before.ebx);
}

// Builds its own machine for each case, because the vector is installed at boot from the
// configuration.
TEST(DosMouse, Int33IsAbsentUnlessTheMouseIsConfigured) {
  TempFolders dirs;
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "no mouse");
    MachineConfig config;
    config.folders = dirs.folders();
    config.mousePresent = mouse;
    Machine machine(config);
    EXPECT_EQ(machine.getVector(0x33).isNull(), !mouse);
    Regs r;
    // AX = 0 asks for a reset. With a mouse the answer is FFFFh and two buttons; with a null
    // vector the registers stay as they were.
    machine.interrupt(0x33, r);
    EXPECT_EQ(r.ax(), mouse ? 0xFFFF : 0x0000);
    EXPECT_EQ(r.bx(), mouse ? 2 : 0);
  }
}

TEST_F(DosMachineTest, StandardOutputReachesTheHostInUtf8AndTheTextScreen) {
  // In code page 437 the three bytes are a horizontal line, a middle dot and a full block.
  dos().writeStdout("Hi \xC4\xFA\xDB");
  Regs r;
  r.eax = 0x0900;
  r.ds = 0x2000;
  // AH = 09h prints up to the dollar sign, so only "!" appears.
  poke(0x20000, "!$ignored");
  r = call21(r);
  const char text[] = "ok";
  // Handle 1 is standard output, so this text joins that of the two calls before it.
  EXPECT_EQ(dos().write(1, text, 2), 2);
  std::string out = output.out;
  EXPECT_EQ(out, "Hi \u2500\u00B7\u2588!ok");
  // A cell of the text screen takes two bytes, character and attribute, so the second character is
  // at offset 2.
  EXPECT_EQ(machine.read8(0xB8000), 'H');
  EXPECT_EQ(machine.read8(0xB8002), 'i');
}

}  // namespace
}  // namespace pc
