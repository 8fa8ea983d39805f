/*
 * Builds small zeroed modules in memory, sets the few bytes each test is about and reads them back
 * through ModPatterns. Offsets are plain numbers rather than the format header's constants, so a
 * wrong constant there makes these tests fail.
 */
#include "player/mod_patterns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace player {
namespace {

// A module head (title, 31 sample headers, orders, tag) and its patterns.
std::vector<uint8_t> module(const char* tag, int channels, int patterns, uint8_t highestOrder) {
  // The head is 20 bytes of title, 31 * 30 of sample headers, 2 of song length and restart, 128
  // orders and the 4-byte tag: 1084.
  std::vector<uint8_t> m(1084 + size_t(patterns) * 64 * size_t(channels) * 4, 0);
  m[950] = 1;
  // The first order slot. The reader sizes the patterns from it, so it must be patterns - 1 for
  // the module to fit exactly.
  m[952] = highestOrder;
  std::memcpy(&m[1080], tag, 4);
  return m;
}

TEST(ModPatterns, ReadsCellsOfEveryTag) {
  struct Case {
    const char* tag;
    int channels;
  } cases[] = {{"M.K.", 4}, {"6CHN", 6}, {"8CHN", 8}, {"12CH", 12}};
  for (const Case& c : cases) {
    auto m = module(c.tag, c.channels, 2, 1);
    // Pattern 1, row 5, last channel: sample 17, period 428, effect 8, mark 9.
    size_t at = 1084 + ((1 * 64 + 5) * size_t(c.channels) + size_t(c.channels - 1)) * 4;
    // 11h holds the sample's high nibble and the period's top bits, 18h the sample's low nibble
    // and the effect: sample 11h, period 1ACh = 428, effect 8.
    m[at] = 0x11, m[at + 1] = 0xAC, m[at + 2] = 0x18, m[at + 3] = 9;
    ModPatterns p;
    ASSERT_TRUE(p.parse(m.data(), m.size())) << c.tag;
    EXPECT_EQ(p.channels(), c.channels);
    EXPECT_EQ(p.patternCount(), 2);
    ModEvent e = p.at(1, 5, c.channels - 1);
    EXPECT_EQ(e.sample, 0x11);
    EXPECT_EQ(e.period, 428);
    EXPECT_EQ(e.effect, 8);
    EXPECT_EQ(e.param, 9);
  }
}

TEST(ModPatterns, SampleNumbersAboveThirtyOneNameNoSample) {
  struct Case {
    // The high nibbles of b0 and b2 form the number: 10h and F0h give 31, which is kept; 20h and
    // 00h give 32, which reads as 0.
    uint8_t b0, b2, sample;
  } cases[] = {
      {0x10, 0xF0, 31}, {0x00, 0x10, 1}, {0x20, 0x00, 0}, {0xF1, 0xF8, 0}, {0x10, 0x00, 16}};
  for (const Case& c : cases) {
    auto m = module("M.K.", 4, 1, 0);
    m[1084] = c.b0, m[1084 + 1] = 0xAC, m[1084 + 2] = c.b2;
    ModPatterns p;
    ASSERT_TRUE(p.parse(m.data(), m.size()));
    ModEvent e = p.at(0, 0, 0);
    EXPECT_EQ(e.sample, c.sample) << int(c.b0) << "/" << int(c.b2);
    // Dropping the sample number leaves the note alone: F1h still gives period 1ACh.
    EXPECT_EQ(e.period, ((c.b0 & 0x0F) << 8) | 0xAC);
  }
}

TEST(ModPatterns, RefusesWhatDoesNotFitAndNeverReadsOutside) {
  auto good = module("M.K.", 4, 3, 2);
  ModPatterns p;
  EXPECT_FALSE(p.parse(good.data(), good.size() - 1)) << "last pattern cut short";
  EXPECT_FALSE(p.parse(good.data(), 1000)) << "no room for the head";
  auto noTag = good;
  std::memcpy(&noTag[1080], "ABCD", 4);
  EXPECT_FALSE(p.parse(noTag.data(), noTag.size()));
  auto noOrders = good;
  noOrders[950] = 0;
  EXPECT_FALSE(p.parse(noOrders.data(), noOrders.size()));
  ASSERT_TRUE(p.parse(good.data(), good.size()));
  // Each position breaks one limit only: 3 patterns, 64 rows and 4 channels end at 2, 63 and 3.
  for (auto [pattern, row, ch] :
       {std::tuple{3, 0, 0}, {-1, 0, 0}, {0, 64, 0}, {0, 0, 4}, {0, -1, 0}}) {
    ModEvent e = p.at(pattern, row, ch);
    EXPECT_EQ(e.sample | e.period | e.effect | e.param, 0);
  }
}

}  // namespace
}  // namespace player
