// The pattern data of a ProTracker module (31 samples, "M.K." and the
// xCHN / xxCH variants), read by the player itself: libxmp drops effect 8xx
// of ProTracker modules as it loads them, and 8xx carries the show's marks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace player {

struct ModEvent {
  uint8_t sample = 0;   // 1 ... 31, 0 = none
  uint16_t period = 0;  // 0 = no note
  uint8_t effect = 0;
  uint8_t param = 0;
};

class ModPatterns {
 public:
  // False when the bytes are not a 31-sample module or its patterns do not
  // fit in them.
  bool parse(const uint8_t* data, size_t size);
  int channels() const { return channels_; }
  int patternCount() const { return patterns_; }
  // Event at (pattern, row, channel); an empty event outside the data.
  ModEvent at(int pattern, int row, int channel) const;

 private:
  int channels_ = 0, patterns_ = 0;
  std::vector<uint8_t> cells_;
};

}  // namespace player
