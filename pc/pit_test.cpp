// Timer channel 0: the frame measurement of the frame timer, interrupt
// rates, reload rules and latched reads.
#include "pc/pit.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace pc {
namespace {

void load(Machine& m, uint8_t control, uint32_t count) {
  m.outb(0x43, control);
  m.outb(0x40, uint8_t(count));
  m.outb(0x40, uint8_t(count >> 8));
}

uint16_t latchedCount(Machine& m) {
  m.outb(0x43, 0x00);
  uint8_t lo = m.inb(0x40);
  uint8_t hi = m.inb(0x40);
  return uint16_t(lo | hi << 8);
}

void waitRetraceStart(Machine& m) {
  while (m.inb(0x3DA) & 8) {
  }
  while (!(m.inb(0x3DA) & 8)) {
  }
}

TEST(Pit, MeasuresADisplayFrameAsTheFrameTimerDoes) {
  // The three writes of a load cost their poll time before the counter
  // starts; at a tenth of a microsecond each that is under one input clock.
  MachineConfig c;
  c.pollCost = 100;
  Machine m(c);
  m.cli();
  load(m, 0x36, 0);
  waitRetraceStart(m);
  load(m, 0x36, 0);
  waitRetraceStart(m);
  uint16_t count = latchedCount(m);
  int framePeriod = ((65536 - count) % 65536) / 2;
  EXPECT_NEAR(framePeriod, 17025, 2);
}

// Counts IRQ0s over one second of virtual time.
int interruptsInOneSecond(Machine& m) {
  int count = 0;
  m.setVector(8, m.registerEntry([&](Regs&) { ++count, m.outb(0x20, 0x20); }, "count"));
  Time end = m.now() + kSecond;
  while (m.now() < end) m.idle();
  return count;
}

TEST(Pit, RaisesIrq0AtTheProgrammedRate) {
  struct Case {
    uint8_t control;
    uint32_t count;
    int perSecond;
  };
  for (Case c :
       {Case{0x36, 0, 18}, Case{0x34, 11932, 100}, Case{0x36, 1193, 1000}, Case{0x36, 3, 397727}}) {
    SCOPED_TRACE(c.count);
    Machine m(MachineConfig{});
    load(m, c.control, c.count);
    int n = interruptsInOneSecond(m);
    EXPECT_NEAR(n, c.perSecond, 1 + c.perSecond / 1000);
  }
}

TEST(Pit, ModeThreeCountsByTwoTwicePerPeriodModeTwoByOne) {
  Machine m(MachineConfig{});
  m.cli();
  load(m, 0x36, 1000);
  Time start = m.now();
  // Take readings at chosen input clocks after the load.
  auto at = [&](int64_t clocks) {
    m.spend(timeOfPitClocks(pitClocksAt(start) + clocks) - m.now());
    return m.pit().counter();
  };
  EXPECT_EQ(at(10), 1000 - 20);
  EXPECT_EQ(at(499), 1000 - 998);
  EXPECT_EQ(at(500), 1000);  // second half of the square wave
  EXPECT_EQ(at(510), 1000 - 20);
  load(m, 0x34, 1000);
  start = m.now();
  EXPECT_EQ(at(10), 1000 - 10);
  EXPECT_EQ(at(999), 1);
  EXPECT_EQ(at(1000), 1000);
}

TEST(Pit, NewCountWhileRunningWaitsForTheEndOfThePeriod) {
  Machine m(MachineConfig{});
  std::vector<int64_t> edges;
  m.setVector(8, m.registerEntry(
                     [&](Regs&) {
                       edges.push_back(pitClocksAt(m.now()));
                       m.outb(0x20, 0x20);
                     },
                     "edges"));
  load(m, 0x34, 2000);  // control word first: starts at once
  m.outb(0x40, 0xE8);   // 1000, while running
  m.outb(0x40, 0x03);
  while (edges.size() < 3) m.idle();
  EXPECT_NEAR(double(edges[1] - edges[0]), 1000, 1);
  EXPECT_NEAR(double(edges[2] - edges[1]), 1000, 1);
  EXPECT_EQ(m.pit().period(), 1000u);
}

TEST(Pit, LatchHoldsTheCountUntilBothBytesAreRead) {
  Machine m(MachineConfig{});
  m.cli();
  load(m, 0x34, 50000);
  m.spend(100 * kMicrosecond);
  m.outb(0x43, 0x00);
  uint16_t before = m.pit().counter();
  m.spend(5 * kMillisecond);
  m.outb(0x43, 0x00);  // a second latch while latched is ignored
  uint8_t lo = m.inb(0x40);
  m.spend(5 * kMillisecond);
  uint8_t hi = m.inb(0x40);
  EXPECT_NEAR(double(uint16_t(lo | hi << 8)), before, 1);
  // Unlatched: a live reading, far below the latched one by now.
  uint8_t liveLo = m.inb(0x40);
  uint8_t liveHi = m.inb(0x40);
  EXPECT_LT(uint16_t(liveLo | liveHi << 8), before - 10000);
}

TEST(Pit, ControlWordStopsTheCounterUntilTheCountArrives) {
  Machine m(MachineConfig{});
  int irqs = 0;
  m.setVector(8, m.registerEntry([&](Regs&) { ++irqs, m.outb(0x20, 0x20); }, "count"));
  m.outb(0x43, 0x36);
  m.outb(0x40, 0x00);  // low byte only: still waiting
  m.spend(200 * kMillisecond);
  EXPECT_EQ(irqs, 0);
  m.outb(0x40, 0x00);
  Time end = m.now() + 120 * kMillisecond;
  while (m.now() < end) m.idle();
  EXPECT_EQ(irqs, 2);
}

}  // namespace
}  // namespace pc
