/*
 * Drives the ring from one thread through a wrap, an overflow and an underrun, checking returned
 * counts as well as samples. A second case runs the same calls on a ring without capacity.
 */
#include "host/audio_ring.h"

#include <gtest/gtest.h>

#include <numeric>

namespace host {
namespace {

TEST(AudioRing, KeepsOrderAcrossTheWrapDropsOverflowAndPadsUnderrun) {
  AudioRing ring(8);
  std::vector<int16_t> in(20);
  std::iota(in.begin(), in.end(), int16_t(1));
  EXPECT_EQ(ring.write(in.data(), 6), 6u);
  int16_t out[8];
  EXPECT_EQ(ring.read(out, 4), 4u);
  EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{1, 2, 3, 4}));
  // 2 left; 6 more fit (wrapping), the rest is dropped.
  EXPECT_EQ(ring.write(in.data() + 6, 10), 6u);
  EXPECT_EQ(ring.size(), 8u);
  EXPECT_EQ(ring.read(out, 8), 8u);
  EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t>{5, 6, 7, 8, 9, 10, 11, 12}));
  // Running dry: what there is, then silence.
  ring.write(in.data() + 19, 1);
  // The -1 filler shows that the zeros checked below were written by read().
  std::fill(std::begin(out), std::end(out), int16_t(-1));
  EXPECT_EQ(ring.read(out, 5), 1u);
  EXPECT_EQ(std::vector<int16_t>(out, out + 5), (std::vector<int16_t>{20, 0, 0, 0, 0}));
  EXPECT_EQ(ring.size(), 0u);
}

TEST(AudioRing, ZeroCapacityIsHarmless) {
  AudioRing ring;
  int16_t s[4] = {1, 2, 3, 4};
  EXPECT_EQ(ring.write(s, 4), 0u);
  // Nothing is real here, yet all four requested samples are still overwritten with silence.
  EXPECT_EQ(ring.read(s, 4), 0u);
  EXPECT_EQ(s[0], 0);
}

}  // namespace
}  // namespace host
