#include "runtime/memory.h"

namespace runtime {

uint32_t Memory::bump(pc::MemoryRegion& region, uint32_t size) {
  // Compare against the room left so that a huge size cannot wrap the sum.
  if (region.top > region.limit || size > region.limit - region.top) return 0;
  uint32_t block = region.top;
  region.top += size;
  return block;
}

uint32_t Memory::allocAny(uint32_t size) {
  uint32_t block = allocLow(size);
  return block != 0 ? block : allocHigh(size);
}

uint32_t Memory::allocPreferHigh(uint32_t size) {
  uint32_t lf = lowFree(), hf = highFree();
  if ((lf > hf ? lf : hf) < size) return 0;
  if (hf >= size) return allocHigh(size);
  return allocLow(size);
}

}  // namespace runtime
