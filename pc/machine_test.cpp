// The machine core: memory map, vectors and entries, interrupt flag,
// poll points and the two ways of waiting, trace lines.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "pc/bios/bios.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/vga/vga.h"

namespace pc {
namespace {

// Each test builds its own Machine and drives it only through public calls, mostly by doing
// something and then looking at registers, memory or now(). The memory tests set block calls
// against byte loops on a second machine. The CPU tests register lambdas as entries and reach them
// through vectors or far calls. The clock tests rely on time moving only through calls on the
// machine, so differences of now() can be compared exactly.
TEST(MachineMemory, RamAndExtendedMemoryKeepBytesOthersDoNot) {
  MachineConfig c;
  c.extendedMemory = 1 << 20;
  Machine m(c);
  // The last doubleword of conventional memory: its top byte lands at 9FFFFh, and 9FFFCh is the
  // highest address read32 still takes in one go.
  m.write32(0x9FFFC, 0x11223344);
  EXPECT_EQ(m.read32(0x9FFFC), 0x11223344u);
  m.write16(0x100000, 0xBEEF);
  EXPECT_EQ(m.read16(0x100000), 0xBEEF);
  EXPECT_EQ(m.ram(0x100000, 2)[0], 0xEF);
  // ROM is read-only; nothing lives beyond extended memory.
  m.write8(0xF0100, 0x12);
  EXPECT_NE(m.read8(0xF0100), 0x12);
  m.write8(m.extendedMemoryEnd(), 0x12);
  // The end is 100000h + 100000h = 200000h, so the offset equals the size of extended memory and
  // fails the bounds check.
  EXPECT_EQ(m.read8(m.extendedMemoryEnd()), 0xFF);
}

TEST(MachineMemory, RamRefusesEverythingButRam) {
  MachineConfig c;
  c.extendedMemory = 1 << 20;
  Machine m(c);
  // The end is exclusive: 0 + A0000h equals the limit and passes, while 9FFFFh + 2 = A0001h below
  // does not.
  EXPECT_NO_THROW(m.ram(0, 0xA0000));
  EXPECT_NO_THROW(m.ram(0x100000, 1 << 20));
  EXPECT_THROW(m.ram(0x9FFFF, 2), std::out_of_range);     // runs into video memory
  EXPECT_THROW(m.ram(0xA0000, 1), std::out_of_range);     // video
  EXPECT_THROW(m.ram(0xF0000, 1), std::out_of_range);     // ROM
  EXPECT_THROW(m.ram(0x1FFFFF, 2), std::out_of_range);    // past extended memory
  // In 32 bits the end would wrap to 1 and look like low RAM; ram() adds in 64 bits and gets
  // 100000001h, which fits neither range.
  EXPECT_THROW(m.ram(0xFFFFFFFF, 2), std::out_of_range);  // wraps around
}

TEST(MachineMemory, VideoWindowGoesToTheVgaBlocksMatchByteLoops) {
  // Mode 13h: chained, a byte at A0000h + i is pixel i.
  auto setUp = [](Machine& m) {
    Regs r;
    r.setAx(0x0013);
    m.interrupt(0x10, r);
    // Multiplying by 7, an odd number, gives 256 different bytes, so a shifted or misplaced one
    // shows in the comparison.
    for (uint32_t i = 0; i < 256; ++i) m.write8(0x20000 + i, uint8_t(i * 7));
  };
  struct Op {
    const char* name;
    std::function<void(Machine&)> block, bytes;
  };
  const Op ops[] = {
      {"write", [](Machine& m) { m.writeBlock(0xA0010, m.ram(0x20000, 256), 256); },
       [](Machine& m) {
         for (uint32_t i = 0; i < 256; ++i) m.write8(0xA0010 + i, m.read8(0x20000 + i));
       }},
      {"fill", [](Machine& m) { m.fillBlock(0xAFFF0, 0x5A, 32); },  // runs past the window
       [](Machine& m) {
         // The range ends at B0010h, past the 64K of mode 13h but below C0000h, so fillBlock still
         // hands all of it to the VGA, which must treat the last 16 bytes as it does single
         // writes.
         for (uint32_t i = 0; i < 32; ++i) m.write8(0xAFFF0 + i, 0x5A);
       }},
      {"copy into video", [](Machine& m) { m.copyBlock(0xA0100, 0x20000, 256); },
       [](Machine& m) {
         // The source is RAM, so copyBlock takes its byte loop here; only the next case reaches
         // the VGA's own copy.
         for (uint32_t i = 0; i < 256; ++i) m.write8(0xA0100 + i, m.read8(0x20000 + i));
       }},
      {"copy within video",
       [](Machine& m) {
         m.writeBlock(0xA0000, m.ram(0x20000, 256), 256);
         m.copyBlock(0xA0008, 0xA0000, 200);
       },
       [](Machine& m) {
         for (uint32_t i = 0; i < 256; ++i) m.write8(0xA0000 + i, m.read8(0x20000 + i));
         // The ranges overlap with the destination 8 higher, so an ascending copy reads bytes it
         // has just written: pixel 16 gets the new pixel 8, which is pixel 0. The first eight
         // pixels thus repeat up to pixel 207, and a block copy that behaved like memmove would
         // fail.
         for (uint32_t i = 0; i < 200; ++i) m.write8(0xA0008 + i, m.read8(0xA0000 + i));
       }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    Machine a(MachineConfig{}), b(MachineConfig{});
    setUp(a);
    setUp(b);
    op.block(a);
    op.bytes(b);
    std::vector<uint8_t> va(0x400), vb(0x400), tail(64);
    a.readBlock(0xA0000, va.data(), 0x400);
    for (uint32_t i = 0; i < 0x400; ++i) vb[i] = b.read8(0xA0000 + i);
    EXPECT_EQ(va, vb);
    // Covers 16 bytes on either side of the fill case's range, to catch a block that writes too
    // far.
    a.readBlock(0xAFFE0, tail.data(), 64);
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(tail[i], b.read8(0xAFFE0 + i)) << i;
  }
  // Two machines that both lost their writes would compare equal, so this checks that a byte
  // really arrives.
  Machine m(MachineConfig{});
  setUp(m);
  m.write8(0xA0123, 0x77);
  EXPECT_EQ(m.read8(0xA0123), 0x77);
}

TEST(MachineCpu, VectorsAreFarPointersInRamThatProgramsCanSaveAndRestore) {
  Machine m(MachineConfig{});
  int calls = 0;
  FarPtr mine = m.registerEntry([&](Regs& r) { ++calls, r.setAx(0x1234); }, "test");
  EXPECT_EQ(mine.seg, 0xF000);
  FarPtr saved = m.getVector(0x60);
  m.setVector(0x60, mine);
  // Vector 60h lies at 60h * 4 = 180h, offset word first, then segment.
  EXPECT_EQ(m.read16(0x60 * 4), mine.off);
  EXPECT_EQ(m.read16(0x60 * 4 + 2), mine.seg);
  Regs r;
  m.interrupt(0x60, r);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.ax(), 0x1234);
  m.setVector(0x60, saved);
  m.interrupt(0x60, r);  // points at no entry: nothing happens
  EXPECT_EQ(calls, 1);
  m.farCall(mine, r);
  EXPECT_EQ(calls, 2);
  m.unregisterEntry(mine);
  m.farCall(mine, r);
  EXPECT_EQ(calls, 2);
  FarPtr other = m.registerEntry([](Regs&) {}, "other");
  // A freed entry address is not handed out to the next registration, so a stale pointer cannot
  // reach another handler.
  EXPECT_NE(other, mine);
}

TEST(MachineCpu, HandlerReturnsWithTheInterruptFlagItWasEnteredWith) {
  Machine m(MachineConfig{});
  m.setVector(0x61, m.registerEntry([&](Regs&) { m.cli(); }, "clears"));
  m.setVector(0x62, m.registerEntry([&](Regs&) { m.sti(); }, "sets"));
  Regs r;
  m.sti();
  m.interrupt(0x61, r);
  EXPECT_TRUE(m.interruptsEnabled());
  m.cli();
  m.interrupt(0x62, r);
  EXPECT_FALSE(m.interruptsEnabled());
}

TEST(MachineClock, DeterministicPollCostsTheConfiguredTime) {
  MachineConfig c;
  c.pollCost = 3 * kMicrosecond;
  Machine m(c);
  Time t = m.now();
  m.poll();
  m.inb(0x80);
  EXPECT_EQ(m.now() - t, 6 * kMicrosecond);
  m.spend(kMillisecond);
  EXPECT_EQ(m.now() - t, 6 * kMicrosecond + kMillisecond);
}

class Alarm : public Device {
 public:
  explicit Alarm(Time at) : at_(at) {}
  // The comparison is strict: once its time has come the device reports no further event, so
  // idle() can move on.
  Time nextEvent(Time now) const override { return now < at_ ? at_ : kNever; }
  void advanceTo(Time t) override { seen = t; }
  Time seen = 0;

 private:
  Time at_;
};

TEST(MachineClock, IdleJumpsToTheEarliestEvent) {
  Machine m(MachineConfig{});
  m.cli();  // no handlers to muddle the times
  Time start = m.now();
  Time first = std::min(m.vga().nextEvent(start), m.pit().nextEvent(start));
  // Leaves room for the halfway point to fall strictly between the start and the first built-in
  // event.
  ASSERT_GT(first - start, 2);
  Alarm soon(start + (first - start) / 2), later(start + 100 * kSecond);
  m.addDevice(&later);
  m.addDevice(&soon);
  m.idle();
  EXPECT_EQ(m.now(), start + (first - start) / 2);
  EXPECT_EQ(later.seen, m.now());  // every device is brought up to date
  m.idle();
  EXPECT_EQ(m.now(), first);
  // The alarms are destroyed before the machine, which was declared earlier, so their pointers are
  // taken out first.
  m.removeDevice(&soon);
  m.removeDevice(&later);
}

// The loop never calls idle(); the machine itself has to recognise the repeated status reads as
// waiting.
TEST(MachineClock, AProgramThatOnlyWaitsJumpsFromEventToEvent) {
  Machine m(MachineConfig{});
  Time end = m.now() + 5 * kSecond;
  long frames = 0, reads = 0;
  while (m.now() < end) {
    while (m.inb(0x3DA) & 8) ++reads;
    while (!(m.inb(0x3DA) & 8)) ++reads;
    ++frames;
  }
  // Five seconds at about 70 retraces a second.
  EXPECT_NEAR(frames, 350, 2);
  // Spinning a microsecond per read would take five million reads.
  EXPECT_LT(reads, 1000000);
}

TEST(MachineClock, SpinDetectionLeavesTimeMeasuringPortsAlone) {
  Machine m(MachineConfig{});
  m.cli();
  m.outb(0x43, 0x34);  // mode 2, lo/hi: a slow, steady counter
  // A count of 0 means 65536 clocks, about 55 ms.
  m.outb(0x40, 0x00);
  m.outb(0x40, 0x00);
  Time t = m.now();
  for (int i = 0; i < 10; ++i) m.inb(0x41);  // channel 1: always FFh
  EXPECT_EQ(m.now() - t, 10 * kMicrosecond);
  t = m.now();
  for (int i = 0; i < 10; ++i) m.inb(0x80);  // an unused port: a spin, it idles
  EXPECT_GT(m.now() - t, 10 * kMicrosecond);
}

// One clock: a pacer hears of virtual time at waits (every 250 us) and while
// the program computes (every 1 ms), and whatever it does in between, the
// machine's time is that of an unpaced run.
TEST(MachineClock, APacerHearsTheTimeAndNeverChangesIt) {
  struct Recorder : Pacer {
    std::vector<Time> heard;
    void pace(Time t) override { heard.push_back(t); }
  };
  auto run = [](Pacer* pacer) {
    Machine m{MachineConfig{}};
    m.setPacer(pacer);
    std::vector<Time> seen;
    for (int i = 0; i < 3000; ++i) m.poll();  // computing: 3 ms
    seen.push_back(m.now());
    for (int frame = 0; frame < 3; ++frame) {  // waiting for three retraces
      while (m.inb(0x3DA) & 8) m.idle();
      while (!(m.inb(0x3DA) & 8)) m.idle();
      // Element 0 is the time after computing, 1 to 3 follow the retraces, and the last comes
      // after the waits and the 2 ms computation.
      seen.push_back(m.now());
    }
    m.wait(80 * kMicrosecond);
    m.wait(80 * kMicrosecond);
    m.spend(2 * kMillisecond);
    seen.push_back(m.now());
    return seen;
  };
  Recorder pacer;
  std::vector<Time> paced = run(&pacer);
  EXPECT_EQ(paced, run(nullptr));
  ASSERT_FALSE(pacer.heard.empty());
  EXPECT_TRUE(std::is_sorted(pacer.heard.begin(), pacer.heard.end()));
  // Computing for 3 ms: a call a millisecond.
  auto computing =
      std::count_if(pacer.heard.begin(), pacer.heard.end(), [&](Time t) { return t <= paced[0]; });
  EXPECT_GE(computing, 2);
  EXPECT_LE(computing, 3);
  // Waiting: never more than about 250 us (or one jump to an event) apart.
  for (size_t i = 1; i < pacer.heard.size(); ++i) {
    if (pacer.heard[i - 1] >= paced[0] && pacer.heard[i] <= paced[3]) {
      // One jump can last nearly a whole frame, about 14.3 ms at 70 Hz, hence a bound far above
      // 250 us.
      EXPECT_LE(pacer.heard[i] - pacer.heard[i - 1], 15 * kMillisecond);
    }
  }
  EXPECT_GE(pacer.heard.size(), size_t((paced[3] - paced[0]) / (15 * kMillisecond)));
  EXPECT_EQ(pacer.heard.back(), paced.back()) << "a 2 ms computation is paced at its end";
}

TEST(MachineClock, QuitRequestUnwindsAtTheNextPollPoint) {
  Machine m(MachineConfig{});
  // Stands outside the try block: the request itself must not throw, only the poll after it.
  m.requestQuit(7, "closed");
  try {
    m.poll();
    FAIL() << "no HostQuit";
  } catch (const HostQuit& q) {
    EXPECT_EQ(q.status, 7);
    EXPECT_EQ(q.message, "closed");
  }
}

struct Lines : TraceSink {
  void line(const std::string& json) override { lines.push_back(json); }
  std::vector<std::string> lines;
};

TEST(MachineTrace, LinesCarryFrameTimeEventAndEscapedFields) {
  MachineConfig c;
  c.pollCost = 1500;  // 1.5 us
  Machine m(c);
  Lines sink;
  m.setTraceSink(&sink);
  Time t = m.now();
  m.trace("start", {{"program", std::string("a\"b\\c\n\x01\xC3\xA9\xFF")},
                    {"status", int64_t(-2)},
                    {"ok", true}});
  ASSERT_EQ(sink.lines.size(), 1u);
  // Time counts nanoseconds, so t / 1000 gives microseconds, rounded down. The valid two-byte
  // UTF-8 character passes unchanged, the control byte 01h becomes an escape, and the stray FFh
  // becomes U+FFFD.
  EXPECT_EQ(sink.lines[0], "{\"frame\":" + std::to_string(m.frameNumber()) +
                               ",\"t_us\":" + std::to_string(t / 1000) +
                               ",\"event\":\"start\",\"program\":\"a\\\"b\\\\c\\n\\u0001\xC3\xA9"
                               "\xEF\xBF\xBD\",\"status\":-2,\"ok\":true}");
}

TEST(Program, ArgsSplitAtBlanksAndTabs) {
  Machine m(MachineConfig{});
  Program p{m, "x", "  a\tbb   c "};
  // Runs of separators, also at either end, yield no empty arguments.
  EXPECT_EQ(p.args(), (std::vector<std::string>{"a", "bb", "c"}));
  Program empty{m, "x", ""};
  EXPECT_TRUE(empty.args().empty());
}

}  // namespace
}  // namespace pc
