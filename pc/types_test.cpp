// The conversions between virtual time and dot or timer clocks: the 64-bit
// forms that poll points use give exactly what the 128-bit definitions give,
// at the edges of every period, far into the future and below zero.
#include "pc/types.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

int64_t dotsReference(Time t) { return int64_t((__int128)t * kDotClockHz / kSecond); }
Time timeOfDotsReference(int64_t d) {
  return Time(((__int128)d * kSecond + kDotClockHz - 1) / kDotClockHz);
}
int64_t pitReference(Time t) { return int64_t((__int128)t * kPitClockHz / kSecond); }
Time timeOfPitReference(int64_t c) {
  return Time(((__int128)c * kSecond + kPitClockHz - 1) / kPitClockHz);
}

TEST(ClockConversions, SixtyFourBitFormsAreTheExactOnes) {
  std::vector<int64_t> values = {0, 1, 39, 39999, 40000, 40001, 499999999, 500000000, 500000001,
                                 kSecond, 3600 * kSecond, 100LL * 24 * 3600 * kSecond,
                                 // Beyond the 64-bit forms' range and near the end of Time.
                                 int64_t(1) << 60, kNever - 1, kNever, -1, -40000, -kSecond};
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Mostly the first days of virtual time, some anywhere.
    values.push_back(i % 10 ? int64_t(seed >> 20) : int64_t(seed));
  }
  for (int64_t v : values) {
    SCOPED_TRACE(v);
    ASSERT_EQ(dotsAt(v), dotsReference(v));
    ASSERT_EQ(pitClocksAt(v), pitReference(v));
    // The time of a count: only counts a time can reach.
    if (v >= -(int64_t(1) << 40) && v <= (int64_t(1) << 52)) {
      ASSERT_EQ(timeOfDots(v), timeOfDotsReference(v));
      ASSERT_EQ(timeOfPitClocks(v), timeOfPitReference(v));
    }
  }
}

}  // namespace
}  // namespace pc
