// The two bump memory regions of a 32-bit show program (free conventional
// memory and extended memory, as the extender hands them over) with the
// mark/release discipline: every effect takes a mark on entry and releases
// it when it ends, so the next one finds the same free memory.
#pragma once

#include <cstdint>

#include "pc/pmode.h"

namespace runtime {

// Both region tops; releasing a mark frees everything allocated since.
struct MemoryMark {
  uint32_t low = 0;
  uint32_t high = 0;
};

// Addresses are linear; 0 is the null result of a failed allocation (the
// low region never starts at address 0).
class Memory {
 public:
  Memory(pc::MemoryRegion low, pc::MemoryRegion high) : low_(low), high_(high) {}

  uint32_t allocLow(uint32_t size) { return bump(low_, size); }
  uint32_t allocHigh(uint32_t size) { return bump(high_, size); }
  // Low memory, else high memory.
  uint32_t allocAny(uint32_t size);
  // The allocation rule of nearly every effect: null when neither region
  // has room, the high region when it has, else the low region.
  uint32_t allocPreferHigh(uint32_t size);

  uint32_t lowFree() const { return low_.limit - low_.top; }
  uint32_t highFree() const { return high_.limit - high_.top; }
  bool inLowRegion(uint32_t address) const { return address < 0x100000; }

  MemoryMark markMemory() const { return {low_.top, high_.top}; }
  void releaseMemory(MemoryMark mark) {
    low_.top = mark.low;
    high_.top = mark.high;
  }

  const pc::MemoryRegion& low() const { return low_; }
  const pc::MemoryRegion& high() const { return high_; }

 private:
  static uint32_t bump(pc::MemoryRegion& region, uint32_t size);
  pc::MemoryRegion low_;
  pc::MemoryRegion high_;
};

}  // namespace runtime
