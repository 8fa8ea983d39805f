/*
 * Checks which region an allocation comes from and that marks restore both, using plain numbers as
 * addresses without touching any real memory. Expected blocks follow from the fixed region starts.
 */
#include "runtime/memory.h"

#include <gtest/gtest.h>

namespace runtime {
namespace {

// Low region 0x10000..0x10000+lowSize, high region 0x100000..+highSize.
Memory regions(uint32_t lowSize, uint32_t highSize) {
  // Each region is given as its first free address and its limit, so the difference is the room
  // left.
  return Memory({0x10000, 0x10000 + lowSize}, {0x100000, 0x100000 + highSize});
}

TEST(AllocPreferHigh, ChoosesTheRegionByTheRoomLeft) {
  struct Case {
    const char* what;
    uint32_t low, high, size;
    uint32_t expect;  // 0 null, else the block
  };
  const Case cases[] = {
      {"exactly highFree comes from high", 5000, 4000, 4000, 0x100000},
      {"one byte more comes from low", 5000, 4000, 4001, 0x10000},
      {"neither large enough is null", 3000, 4000, 4001, 0},
      {"low larger but high enough still high", 90000, 4000, 100, 0x100000},
      {"empty high region", 5000, 0, 10, 0x10000},
      {"huge size does not wrap", 5000, 4000, 0xFFFFFFF0u, 0},
  };
  for (const Case& c : cases) {
    Memory m = regions(c.low, c.high);
    MemoryMark before = m.markMemory();
    EXPECT_EQ(m.allocPreferHigh(c.size), c.expect) << c.what;
    // A refused request must leave both tops alone, or a caller that carries on after null would
    // lose room.
    if (c.expect == 0) {
      EXPECT_EQ(m.markMemory().low, before.low) << c.what;
      EXPECT_EQ(m.markMemory().high, before.high) << c.what;
    }
  }
}

TEST(Memory, BumpsFailWithoutChangeAndMarksFreeBothRegions) {
  Memory m = regions(100, 200);
  EXPECT_EQ(m.allocLow(60), 0x10000u);
  EXPECT_EQ(m.allocLow(41), 0u);  // 40 left
  EXPECT_EQ(m.lowFree(), 40u);
  MemoryMark mark = m.markMemory();
  // Only 40 bytes are left low, so 50 go high; the next 40 fit exactly and start 60 bytes into the
  // low region.
  EXPECT_EQ(m.allocAny(50), 0x100000u);  // low has no room: high
  EXPECT_EQ(m.allocAny(40), 0x10000u + 60);
  EXPECT_EQ(m.lowFree(), 0u);
  EXPECT_EQ(m.highFree(), 150u);
  // The 60 bytes taken before the mark stay allocated, so 40 are free in the low region, not 100.
  m.releaseMemory(mark);
  EXPECT_EQ(m.lowFree(), 40u);
  EXPECT_EQ(m.highFree(), 200u);
}

}  // namespace
}  // namespace runtime
