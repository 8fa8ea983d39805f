// The ProTracker module layout the show's music is written in and its player
// reads: a 20-byte title, 31 sample headers of 30 bytes, the order count at
// 950, 128 orders at 952, the tag ("M.K." or "xCHN" ...) at 1080, then the
// patterns from 1084: 64 rows of one 4-byte cell per channel. A cell holds
// the sample number (high nibble in byte 0, low nibble in byte 2), a 12-bit
// period and the effect and its parameter. Effect 8xx, a panning command
// ProTracker never used, carries the show's marks 0 ... 22.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

constexpr size_t kModTitleBytes = 20;
constexpr size_t kModSampleNameBytes = 22;
constexpr size_t kModSampleHeaderBytes = 30;
constexpr int kModSamples = 31;
constexpr size_t kModOrderCountAt = 950;
constexpr size_t kModOrdersAt = 952;
constexpr size_t kModOrderSlots = 128;
constexpr size_t kModTagAt = 1080;
constexpr size_t kModPatternsAt = 1084;
constexpr int kModRows = 64;
constexpr size_t kModCellBytes = 4;

constexpr uint8_t kShowMarkEffect = 0x08;
constexpr int kShowMaxMark = 22;

struct ModCellFields {
  uint8_t sample;   // 0 ... 255 as stored; a module names 1 ... 31
  uint16_t period;  // 0 ... 4095, 0 = no note
  uint8_t effect;   // 0 ... 15
  uint8_t param;
};

inline void encodeModCell(uint8_t* cell, const ModCellFields& f) {
  cell[0] = uint8_t((f.sample & 0xF0) | (f.period >> 8));
  cell[1] = uint8_t(f.period);
  cell[2] = uint8_t(((f.sample & 0x0F) << 4) | f.effect);
  cell[3] = f.param;
}

inline ModCellFields decodeModCell(const uint8_t* cell) {
  return {uint8_t((cell[0] & 0xF0) | (cell[2] >> 4)), uint16_t(((cell[0] & 0x0F) << 8) | cell[1]),
          uint8_t(cell[2] & 0x0F), cell[3]};
}

// The channels a tag names (M.K., M!K!, FLT4, 4CHN, 6CHN, 8CHN, OCTA, CD81,
// FLT8, xCHN, xxCH), 0 for none.
int modChannelsOfTag(const uint8_t* tag4);
// The tag the writer gives 4, 6 or 8 channels; null for any other count.
const char* modTagOf(int channels);

}  // namespace formats
