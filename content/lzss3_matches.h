// Match finding for the LZSS3 packer: hash chains over the data with the
// decoder's initial window (7800 spaces) in front, nearest candidates first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace content::lzss3 {

struct Match {
  uint16_t length = 0;  // longest match (0 when shorter than 3)
  uint16_t distance = 0;
  uint16_t nearLength = 0;  // longest match within 255 bytes back
  uint16_t nearDistance = 0;
};

class MatchFinder {
 public:
  MatchFinder(const uint8_t* data, size_t size, int chainDepth);
  // Positions must be asked for in increasing order.
  Match find(size_t position);

 private:
  void insertUpTo(size_t extended);
  uint32_t hashAt(size_t extended) const;

  std::vector<uint8_t> extended_;  // window prefill, then the data
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
  size_t inserted_ = 0;
  size_t size_;
  int chainDepth_;
};

// Matches for every position of the data.
std::vector<Match> findAllMatches(const uint8_t* data, size_t size, int chainDepth);

}  // namespace content::lzss3
