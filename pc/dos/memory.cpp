/*
 * Keeps blocks in a map ordered by start segment, so one upward walk meets every gap in address
 * order; the arithmetic relies on blocks that never overlap.
 */
#include "pc/dos/memory.h"

#include <algorithm>

namespace pc {

uint16_t DosMemory::allocate(uint16_t paragraphs, int owner) {
  if (paragraphs == 0) return 0;
  uint32_t candidate = kFirstSegment;
  for (const auto& [segment, block] : blocks_) {
    // The gap below this block is big enough. With candidate 1100h, a block at 1300h and 180h
    // paragraphs wanted, 1300h >= 1280h ends the search.
    if (segment >= candidate + paragraphs) break;
    candidate = std::max<uint32_t>(candidate, uint32_t(segment) + block.paragraphs);
  }
  if (candidate + paragraphs > kEndSegment) return 0;
  blocks_[uint16_t(candidate)] = Block{paragraphs, owner};
  return uint16_t(candidate);
}

bool DosMemory::free(uint16_t segment) { return blocks_.erase(segment) != 0; }

void DosMemory::freeAllOf(int owner) {
  std::erase_if(blocks_, [owner](const auto& entry) { return entry.second.owner == owner; });
}

void DosMemory::handOver(int owner, int parent) {
  for (auto& [segment, block] : blocks_)
    if (block.owner == owner) block.owner = parent;
}

// Holes below the highest block don't count, so freeing a lower one leaves the result unchanged.
uint32_t DosMemory::freeStart() const {
  if (blocks_.empty()) return uint32_t(kFirstSegment) * 16;
  const auto& [segment, block] = *blocks_.rbegin();
  return (uint32_t(segment) + block.paragraphs) * 16;
}

uint16_t DosMemory::largestFree() const {
  uint32_t best = 0, at = kFirstSegment;
  for (const auto& [segment, block] : blocks_) {
    best = std::max<uint32_t>(best, segment - at);
    at = uint32_t(segment) + block.paragraphs;
  }
  return uint16_t(std::max<uint32_t>(best, kEndSegment - at));
}

}  // namespace pc
