// The extender's regions, IRQ vectors and exit.
#include "pc/pmode.h"

#include <gtest/gtest.h>

#include "pc/dos/dos.h"

namespace pc {
namespace {

TEST(Pmode, RegionsCoverFreeConventionalAndAllExtendedMemory) {
  struct Case {
    uint32_t extended, lowCap;
  };
  // The cases are no cap with 16 MiB extended, a 32 KiB cap with 1 MiB, and a 2 MiB cap with no
  // extended memory at all.
  for (Case c : {Case{16u << 20, 0}, Case{1u << 20, 0x8000}, Case{0, 0x200000}}) {
    SCOPED_TRACE(c.lowCap);
    MachineConfig config;
    config.extendedMemory = c.extended;
    config.lowMemoryLimit = c.lowCap;
    Machine m(config);
    MemoryRegion low = m.pmode().lowRegion(), high = m.pmode().highRegion();
    EXPECT_EQ(low.top, m.dos().freeConventionalStart());
    uint32_t uncapped = 0xA0000;
    // A cap of 0 means none, and one reaching past A0000h changes nothing: top + 200000h exceeds
    // it, so the limit stays A0000h.
    EXPECT_EQ(low.limit, c.lowCap && low.top + c.lowCap < uncapped ? low.top + c.lowCap : uncapped);
    EXPECT_EQ(high.top, 0x100000u);
    EXPECT_EQ(high.limit, 0x100000u + c.extended);
    // Both regions are RAM the program can hold pointers into.
    if (low.limit > low.top) {
      EXPECT_NO_THROW(m.ram(low.top, low.limit - low.top));
    }
    // With no extended memory top and limit are both 100000h, an empty region with nothing to map.
    if (high.limit > high.top) {
      EXPECT_NO_THROW(m.ram(high.top, high.limit - high.top));
    }
  }
}

TEST(Pmode, IrqHandlersAreTheVectorsAfterEight) {
  Machine m(MachineConfig{});
  FarPtr bios = m.pmode().irqHandler(1);
  // IRQ 1 maps to vector 8 + 1 = 9.
  EXPECT_EQ(bios, m.getVector(9));
  FarPtr mine = m.registerEntry([](Regs&) {}, "mine");
  m.pmode().setIrqHandler(1, mine);
  EXPECT_EQ(m.getVector(9), mine);
  m.pmode().setIrqHandler(1, bios);
  EXPECT_EQ(m.getVector(9), bios);
}

TEST(Pmode, ExitLeavesTheProgramWithItsCode) {
  Machine m(MachineConfig{});
  try {
    // exit() never returns, so its code can only be checked in the handler.
    m.pmode().exit(5);
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 5);
    EXPECT_EQ(e.type, 0);
  }
}

}  // namespace
}  // namespace pc
