#include "pc/dos/memory.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(DosMemoryTest, FirstFitBetweenDosAndVideoMemory) {
  DosMemory memory;
  EXPECT_EQ(memory.freeStart(), 0x10000u);
  EXPECT_EQ(memory.largestFree(), 0x9000);
  uint16_t a = memory.allocate(0x100, 1);
  uint16_t b = memory.allocate(0x200, 1);
  uint16_t c = memory.allocate(0x100, 2);
  EXPECT_EQ(a, 0x1000);
  EXPECT_EQ(b, 0x1100);
  EXPECT_EQ(c, 0x1300);
  EXPECT_EQ(memory.freeStart(), 0x14000u);
  EXPECT_TRUE(memory.free(b));
  EXPECT_FALSE(memory.free(b));
  EXPECT_EQ(memory.allocate(0x180, 3), 0x1100);  // fits into the hole
  EXPECT_EQ(memory.allocate(0x100, 3), 0x1400);  // the rest of the hole is too small
  EXPECT_EQ(memory.allocate(0x9000, 3), 0);      // more than there is
  EXPECT_EQ(memory.allocate(0, 3), 0);
  uint16_t rest = memory.largestFree();
  EXPECT_EQ(memory.allocate(rest, 4), 0x1500);
  EXPECT_EQ(memory.freeStart(), 0xA0000u);
  EXPECT_EQ(memory.allocate(0x81, 4), 0);  // only the 80h hole is left
  EXPECT_EQ(memory.allocate(0x80, 4), 0x1280);
  EXPECT_EQ(memory.allocate(1, 4), 0);
}

TEST(DosMemoryTest, AProgramsBlocksGoWithItUnlessItStaysResident) {
  DosMemory memory;
  memory.allocate(0x100, 1);
  uint16_t child = memory.allocate(0x100, 2);
  uint16_t resident = memory.allocate(0x100, 3);
  memory.handOver(3, 1);  // program 3 stayed resident under program 1
  memory.freeAllOf(2);
  EXPECT_EQ(memory.allocate(0x100, 5), child);
  memory.freeAllOf(3);  // nothing of 3's is left to free
  EXPECT_EQ(memory.freeStart(), (uint32_t(resident) + 0x100) * 16);
  memory.freeAllOf(1);
  memory.freeAllOf(5);
  EXPECT_EQ(memory.freeStart(), 0x10000u);
}

}  // namespace
}  // namespace pc
