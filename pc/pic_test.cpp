// The interrupt controller: masks, priorities, in-service blocking and the
// end-of-interrupt, alone and as the machine delivers through it.
#include "pc/pic.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/bios/bios.h"
#include "pc/keyboard_controller.h"
#include "pc/machine.h"

namespace pc {
namespace {

TEST(Pic, PriorityMaskAndInService) {
  Machine m(MachineConfig{});
  Pic& pic = m.pic();
  m.cli();
  pic.writePort(0x21, 0xFF);  // all masked: requests stay pending
  pic.raise(3);
  pic.raise(1);
  EXPECT_EQ(pic.pending(), -1);
  EXPECT_EQ(pic.requests() & 0x0A, 0x0A);
  pic.writePort(0x21, 0x00);
  EXPECT_EQ(pic.pending(), 1);  // lower number first
  pic.acknowledge(1);
  EXPECT_EQ(pic.pending(), -1);  // IRQ 3 waits behind IRQ 1 in service
  pic.raise(0);
  EXPECT_EQ(pic.pending(), 0);  // a higher priority still gets through
  pic.acknowledge(0);
  pic.writePort(0x20, 0x20);  // non-specific EOI ends the highest: IRQ 0
  EXPECT_EQ(pic.inService(), 0x02);
  pic.writePort(0x20, 0x20);
  EXPECT_EQ(pic.pending(), 3);
  pic.writePort(0x20, 0x0B);  // OCW3: read ISR
  pic.acknowledge(3);
  EXPECT_EQ(pic.readPort(0x20), 0x08);
  pic.writePort(0x20, 0x63);  // specific EOI for IRQ 3
  EXPECT_EQ(pic.readPort(0x20), 0x00);
  EXPECT_EQ(pic.readPort(0x21), 0x00);
}

TEST(Pic, InitialisationSequenceIsAcceptedAndKeepsTheVectors) {
  Machine m(MachineConfig{});
  Pic& pic = m.pic();
  pic.writePort(0x20, 0x11);  // ICW1 with ICW4, cascade
  pic.writePort(0x21, 0x08);  // ICW2
  pic.writePort(0x21, 0x04);  // ICW3
  pic.writePort(0x21, 0x01);  // ICW4
  pic.writePort(0x21, 0xFD);  // now the mask again
  EXPECT_EQ(pic.mask(), 0xFD);
  pic.raise(1);
  EXPECT_EQ(pic.pending(), 1);
}

TEST(Pic, MachineDeliversOnlyUnmaskedRequestsAndOnlyWithInterruptsOn) {
  Machine m(MachineConfig{});
  std::vector<int> order;
  for (int irq : {1, 3}) {
    m.setVector(uint8_t(8 + irq), m.registerEntry(
                                      [&, irq](Regs&) {
                                        order.push_back(irq);
                                        EXPECT_FALSE(m.interruptsEnabled());
                                        m.outb(0x20, 0x20);
                                      },
                                      "irq"));
  }
  m.outb(0x21, 0xFF);
  m.pic().raise(3);
  m.pic().raise(1);
  m.poll();
  EXPECT_TRUE(order.empty());
  m.cli();
  m.outb(0x21, 0xF5);  // unmask 1 and 3
  EXPECT_TRUE(order.empty());
  m.sti();  // taken right after STI
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_TRUE(m.interruptsEnabled());
}

TEST(Pic, HandlerWithoutEndOfInterruptBlocksItsOwnLine) {
  Machine m(MachineConfig{});
  int calls = 0;
  m.setVector(9, m.registerEntry([&](Regs&) { ++calls; }, "no eoi"));
  m.outb(0x21, 0xFD);
  m.pic().raise(1);
  m.poll();
  m.pic().raise(1);
  m.poll();
  EXPECT_EQ(calls, 1);
  m.outb(0x20, 0x20);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST(Pic, LineStaysUsableWhenItsHandlerUnwindsOrIsGone) {
  Machine m(MachineConfig{});
  struct Unwind {};
  FarPtr bios = m.getVector(9);
  m.setVector(9, m.registerEntry([](Regs&) { throw Unwind{}; }, "ends the program"));
  m.pic().raise(1);
  EXPECT_THROW(m.poll(), Unwind);
  EXPECT_EQ(m.pic().inService(), 0);
  EXPECT_TRUE(m.interruptsEnabled());
  FarPtr gone = m.registerEntry([](Regs&) {}, "gone");
  m.unregisterEntry(gone);
  m.setVector(9, gone);
  m.pic().raise(1);
  m.poll();
  EXPECT_EQ(m.pic().inService(), 0);
  m.setVector(9, bios);  // the BIOS gets its keys again
  m.keyboardController().press(0x1E, false);
  for (int i = 0; i < 10; ++i) m.idle();
  EXPECT_FALSE(m.bios().keyBufferEmpty());
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

// A handler that takes longer than its own timer period: each time it ends
// the next IRQ0 is already due. The interrupted program must still reach its
// next poll point between two deliveries, or it never runs again.
TEST(Pic, TimerFasterThanItsHandlerLeavesTheProgramRunning) {
  struct Starved {};
  for (bool bios : {true, false}) {
    SCOPED_TRACE(bios ? "BIOS tick" : "own handler");
    Machine m(MachineConfig{});
    int ticks = 0;
    auto count = [&ticks] {
      if (++ticks > 10000) throw Starved{};
    };
    if (bios) {
      m.setVector(0x1C, m.registerEntry([&](Regs&) { count(); }, "user tick"));
    } else {
      m.setVector(8, m.registerEntry(
                         [&](Regs&) {
                           count();
                           // EOI first, then work that outlasts the period.
                           m.outb(0x20, 0x20);
                           for (int i = 0; i < 20; ++i) m.poll();
                         },
                         "slow handler"));
    }
    // The fuzz input 13 12 12 01 6b 6b: channel 0, low byte only, mode 1,
    // count 1, then reads of port 40h.
    m.outb(0x43, 0x12);
    m.outb(0x40, 0x01);
    const Time before = m.now();
    int steps = 0;
    ASSERT_NO_THROW({
      for (; steps < 100; ++steps) m.inb(0x40);
    });
    EXPECT_EQ(steps, 100);
    EXPECT_GT(m.now(), before);
    EXPECT_LE(ticks, 200) << "one tick per poll point of the program at most";
  }
}

}  // namespace
}  // namespace pc
