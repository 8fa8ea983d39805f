// The BIOS timer tick: 18.2 Hz at the standard rate, the count at
// 0040:006Ch with its midnight rollover, int 1Ch, and what happens when a
// program takes IRQ0 for itself.
#include "pc/bios/bios.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace pc {
namespace {

void runFor(Machine& m, Time dt) {
  Time end = m.now() + dt;
  while (m.now() < end) m.idle();
}

TEST(BiosTimer, TicksAt18Point2HzAndCallsTheUserHook) {
  Machine m(MachineConfig{});
  int hooks = 0;
  m.setVector(0x1C, m.registerEntry([&](Regs&) { ++hooks; }, "hook"));
  uint32_t start = m.bios().tickCount();
  runFor(m, 10 * kSecond);
  EXPECT_NEAR(double(m.bios().tickCount() - start), 182, 1);
  EXPECT_EQ(uint32_t(hooks), m.bios().tickCount() - start);
}

TEST(BiosTimer, NoTicksWhileAProgramsOwnHandlerDoesNotChain) {
  Machine m(MachineConfig{});
  FarPtr bios = m.getVector(8);
  int own = 0;
  bool chain = false;
  m.setVector(8, m.registerEntry(
                     [&](Regs& r) {
                       ++own;
                       if (chain)
                         m.farCall(bios, r);  // the old handler acknowledges
                       else
                         m.outb(0x20, 0x20);
                     },
                     "own"));
  uint32_t start = m.bios().tickCount();
  runFor(m, kSecond);
  EXPECT_EQ(m.bios().tickCount(), start);
  EXPECT_NEAR(own, 18, 1);
  chain = true;
  runFor(m, kSecond);
  EXPECT_NEAR(double(m.bios().tickCount() - start), 18, 1);
  m.setVector(8, bios);  // restored as a program does at its end
  runFor(m, kSecond);
  EXPECT_NEAR(double(m.bios().tickCount() - start), 36, 1);
}

TEST(BiosTimer, CountRollsOverAtMidnightAndSetsTheFlag) {
  Machine m(MachineConfig{});
  m.write32(0x46C, 0x1800AF);
  m.write8(0x470, 0);
  uint32_t before = m.bios().tickCount();
  while (m.bios().tickCount() == before) m.idle();
  EXPECT_EQ(m.bios().tickCount(), 0u);
  EXPECT_EQ(m.read8(0x470), 1);
}

TEST(BiosTimer, TimeOfDayServiceReadsTheCountAndTheBatteryClock) {
  Machine m(MachineConfig{});  // 1995-06-24 12:00:00
  m.write8(0x470, 1);
  Regs r;
  r.setAx(0x0000);
  m.interrupt(0x1A, r);
  EXPECT_EQ(uint32_t(r.cx()) << 16 | r.dx(), m.bios().tickCount());
  EXPECT_EQ(r.al(), 1);
  EXPECT_EQ(m.read8(0x470), 0);  // reading clears the flag
  r.setAx(0x0200);
  m.interrupt(0x1A, r);
  EXPECT_EQ(r.cx(), 0x1200);
  r.setAx(0x0400);
  m.interrupt(0x1A, r);
  EXPECT_EQ(r.cx(), 0x1995);
  EXPECT_EQ(r.dx(), 0x0624);
}

TEST(BiosBoot, StandardVectorsAndMasks) {
  Machine m(MachineConfig{});
  for (uint8_t v : {0x08, 0x09, 0x10, 0x16, 0x1A, 0x1C})
    EXPECT_EQ(m.getVector(v).seg, 0xF000) << int(v);
  EXPECT_EQ(m.inb(0x21) & 0x03, 0x00);  // IRQ0 and IRQ1 unmasked
  EXPECT_TRUE(m.interruptsEnabled());
  Regs r;
  r.setAx(0x0F00);
  m.interrupt(0x10, r);
  EXPECT_EQ(r.al(), 0x03);  // text mode after boot
}

}  // namespace
}  // namespace pc
