// ProTracker module writer: 31 sample slots, "M.K." (4 channels) or "xCHN"
// patterns of 64 rows, signed 8-bit sample data. Notes are indexes into the
// ProTracker period table: 0 = C-1 (period 856) ... 35 = B-3 (period 113).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/registry.h"
#include "formats/mod_format.h"

namespace content {

constexpr int kModRows = formats::kModRows;
constexpr int kModNotes = 36;
constexpr int kModMaxSamples = formats::kModSamples;
constexpr int kModMaxPatterns = 64;

// Period of note index 0 ... 35 at finetune 0.
uint16_t modPeriod(int note);

struct ModSample {
  std::string name;          // up to 22 characters
  std::vector<int8_t> data;  // even length is written (padded with 0)
  uint8_t volume = 64;       // 0 ... 64
  uint32_t loopStart = 0;    // in bytes, even
  uint32_t loopLength = 0;   // in bytes, even; 0 = no loop
};

struct ModCell {
  uint8_t sample = 0;  // 1 ... 31, 0 = none
  int8_t note = -1;    // 0 ... 35, -1 = none
  uint8_t effect = 0;  // 0 ... 15
  uint8_t param = 0;
  bool empty() const { return sample == 0 && note < 0 && effect == 0 && param == 0; }
};

struct ModPattern {
  int channels = 4;
  std::vector<ModCell> cells;  // kModRows * channels, row-major
  explicit ModPattern(int channelCount)
      : channels(channelCount), cells(size_t(kModRows * channelCount)) {}
  ModCell& at(int row, int channel) { return cells[size_t(row * channels + channel)]; }
  const ModCell& at(int row, int channel) const { return cells[size_t(row * channels + channel)]; }
  bool operator==(const ModPattern& other) const;
};

struct ModSong {
  std::string title;                 // up to 20 characters
  int channels = 4;                  // 4, 6 or 8
  std::vector<ModSample> samples;    // at most 31, sample k is number k + 1
  std::vector<ModPattern> patterns;  // at most 64
  std::vector<uint8_t> orders;       // 1 ... 128 pattern numbers
};

// Serialises the song. Throws std::invalid_argument when a limit is broken
// (too many samples, patterns or orders, a sample over 128 KiB, a note or an
// effect out of range, an order naming a missing pattern).
Bytes writeMod(const ModSong& song);

// Adds `pattern` to the song unless an identical one is there; returns its
// number.
uint8_t addPattern(ModSong& song, const ModPattern& pattern);

}  // namespace content
