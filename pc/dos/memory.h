// Conventional memory in paragraphs, from the first segment after DOS and
// the launcher (1000h) up to the video memory at A000h. First fit; every
// block belongs to the program that allocated it and is freed when that
// program ends, unless it stays resident.
#pragma once

#include <cstdint>
#include <map>

namespace pc {

class DosMemory {
 public:
  static constexpr uint16_t kFirstSegment = 0x1000;
  static constexpr uint16_t kEndSegment = 0xA000;

  uint16_t allocate(uint16_t paragraphs, int owner);  // segment, 0 when none fits
  bool free(uint16_t segment);                        // false: no block there
  void freeAllOf(int owner);
  void handOver(int owner, int parent);
  // Linear address just above the highest block in use.
  uint32_t freeStart() const;
  uint16_t largestFree() const;  // paragraphs

 private:
  struct Block {
    uint16_t paragraphs = 0;
    int owner = 0;
  };
  std::map<uint16_t, Block> blocks_;  // by segment
};

}  // namespace pc
