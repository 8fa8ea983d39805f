/*
 * Checks writeMod byte by byte on a tiny song, then its refusals and the sharing of patterns. Each
 * test starts from tinySong(), a valid song with one sample and one pattern, so in the refusal
 * cases the spoiled field is the sole reason for a throw.
 */
#include "content/module_writer.h"

#include <gtest/gtest.h>

namespace content {
namespace {

ModSong tinySong() {
  ModSong s;
  s.title = "t";
  s.channels = 4;
  ModSample smp;
  smp.name = "x";
  smp.data.assign(100, 10);
  // 20 + 80 = 100, so the loop ends exactly at the end of the data, an edge that has to be
  // accepted.
  smp.loopStart = 20;
  smp.loopLength = 80;
  s.samples.push_back(smp);
  ModPattern p(4);
  p.at(0, 0) = {1, 24, 0x0C, 40};
  p.at(63, 3) = {0, -1, 0x0D, 0};
  s.patterns.push_back(p);
  s.orders = {0};
  return s;
}

TEST(ModuleWriter, LayoutOfAProTrackerModule) {
  Bytes b = writeMod(tinySong());
  // The fixed part is 20 title bytes, 31 sample headers of 30, two single bytes, 128 orders and
  // the 4-byte tag: 20 + 930 + 2 + 128 + 4 = 1084.
  ASSERT_EQ(b.size(), 1084u + 64 * 4 * 4 + 100);
  EXPECT_EQ(std::string(b.begin() + 1080, b.begin() + 1084), "M.K.");
  EXPECT_EQ(b[20 + 22] << 8 | b[20 + 23], 50);  // length in words
  EXPECT_EQ(b[20 + 25], 64);                    // volume
  EXPECT_EQ(b[20 + 26] << 8 | b[20 + 27], 10);  // loop start in words
  EXPECT_EQ(b[20 + 28] << 8 | b[20 + 29], 40);  // loop length in words
  EXPECT_EQ(b[20 + 30 + 28] << 8 | b[20 + 30 + 29], 1) << "an unused slot has loop length 1";
  EXPECT_EQ(b[950], 1);
  // Row 0, channel 0: sample 1, period 214 (C-3), effect C40.
  const uint8_t* c = &b[1084];
  EXPECT_EQ(c[0], 0x00);
  EXPECT_EQ(c[1], 214);
  // The high nibble is the low half of the sample number, the low nibble the effect: 1 << 4 |
  // 0x0C.
  EXPECT_EQ(c[2], 0x1C);
  EXPECT_EQ(c[3], 40);
}

TEST(ModuleWriter, RefusesWhatAModuleCannotHold) {
  struct Case {
    const char* what;
    void (*spoil)(ModSong&);
  } cases[] = {
      {"32 samples", [](ModSong& s) { s.samples.resize(32); }},
      {"odd loop", [](ModSong& s) { s.samples[0].loopStart = 3; }},
      {"loop past the end", [](ModSong& s) { s.samples[0].loopLength = 200; }},
      {"order past the patterns", [](ModSong& s) { s.orders = {1}; }},
      {"no orders", [](ModSong& s) { s.orders.clear(); }},
      {"5 channels", [](ModSong& s) { s.channels = 5; }},
      {"huge sample",
       [](ModSong& s) { s.samples[0].data.assign(140000, 0), s.samples[0].loopLength = 0; }},
      {"volume 65", [](ModSong& s) { s.samples[0].volume = 65; }},
  };
  for (const Case& c : cases) {
    ModSong s = tinySong();
    c.spoil(s);
    EXPECT_THROW(writeMod(s), std::invalid_argument) << c.what;
  }
}

TEST(ModuleWriter, IdenticalPatternsAreStoredOnce) {
  ModSong s = tinySong();
  ModPattern other(4);
  other.at(5, 1) = {1, 12, 0, 0};
  EXPECT_EQ(addPattern(s, s.patterns[0]), 0);
  EXPECT_EQ(addPattern(s, other), 1);
  EXPECT_EQ(addPattern(s, other), 1);
  EXPECT_EQ(s.patterns.size(), 2u);
}

}  // namespace
}  // namespace content
