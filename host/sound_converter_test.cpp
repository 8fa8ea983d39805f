/*
 * Feeds small sample runs through the converter and compares them with worked-out results, then
 * checks that its interpolation state survives between calls.
 */
#include "host/sound_converter.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(SoundConverter, MapsChannelsAndRates) {
  struct Case {
    const char* what;
    int inRate, inChannels, outRate, outChannels;
    std::vector<int16_t> in;
    std::vector<int16_t> out;
  };
  // Averages truncate toward zero: (-4 - 7) / 2 gives -5. Tripling the rate steps by thirds:
  // -32768 + 65535 / 3 = -10923, then -32768 + 43690 = 10922.
  const Case cases[] = {
      {"mono to stereo", 8000, 1, 8000, 2, {5, -7}, {5, 5, -7, -7}},
      {"stereo to mono averages", 8000, 2, 8000, 1, {10, 20, -4, -7}, {15, -5}},
      {"double rate interpolates", 8000, 1, 16000, 1, {0, 100, 200}, {0, 50, 100, 150}},
      {"half rate takes every other", 16000, 1, 8000, 1, {0, 10, 20, 30, 40}, {0, 20}},
      {"extremes stay in range", 8000, 1, 24000, 1, {-32768, 32767}, {-32768, -10923, 10922}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundConverter conv;
    conv.setFormats(c.inRate, c.inChannels, c.outRate, c.outChannels);
    std::vector<int16_t> out;
    conv.convert(c.in.data(), c.in.size() / size_t(c.inChannels), out);
    EXPECT_EQ(out, c.out);
  }
}

TEST(SoundConverter, SplitWritesGiveTheSameSamples) {
  std::vector<int16_t> in;
  for (int i = 0; i < 441; ++i) in.push_back(int16_t(i * 31 - 7000));
  SoundConverter whole, split;
  whole.setFormats(44100, 1, 48000, 1);
  split.setFormats(44100, 1, 48000, 1);
  std::vector<int16_t> a, b;
  whole.convert(in.data(), in.size(), a);
  split.convert(in.data(), 100, b);
  // A one-frame call must both use and leave behind prev_ and pos_.
  split.convert(in.data() + 100, 1, b);
  split.convert(in.data() + 101, in.size() - 101, b);
  EXPECT_EQ(a, b);
  // The 440 gaps between 441 inputs yield 479 outputs, against 480 by plain ratio.
  EXPECT_NEAR(double(a.size()), 441.0 * 48000 / 44100, 1.0);
}

}  // namespace
}  // namespace host
