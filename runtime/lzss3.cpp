/*
 * Runs the LZSS3 decoder on linear addresses, with a window borrowed from the runtime's memory and
 * given back through the mark.
 */
#include "runtime/lzss3.h"

#include "runtime/runtime.h"

namespace runtime {

size_t lzss3Decode(Runtime& rt, uint32_t destLinear, uint32_t capacity, uint32_t sourceLinear,
                   uint32_t sourceLength) {
  MemoryMark mark = rt.markMemory();
  uint32_t window = rt.allocPreferHigh(kLzss3WindowAlloc);
  if (window == 0) rt.panic("LZSS3");
  // With a zero length, ram is not called and the decoder gets null.
  uint8_t* dest = capacity ? rt.ram(destLinear, capacity) : nullptr;
  const uint8_t* source = sourceLength ? rt.ram(sourceLinear, sourceLength) : nullptr;
  size_t n = lzss3DecodeBuffer(dest, capacity, source, sourceLength, rt.ram(window, kLzss3Window));
  rt.releaseMemory(mark);
  return n;
}

}  // namespace runtime
