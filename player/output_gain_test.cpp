// The output gain's fast paths against the plain computation the sound has
// always been made with (std::round of the double product, then held to 16
// bits): every sample the same on gains, ramps, channel counts and tick
// lengths where they could part.
#include "player/output_gain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace player {
namespace {

std::vector<int16_t> plainGain(const std::vector<int16_t>& in, size_t frames, int channels,
                               double level, double from, double step) {
  std::vector<int16_t> out(in.size());
  for (size_t f = 0; f < frames; ++f) {
    double g = level * (from + step * double(f + 1) / double(frames));
    for (int c = 0; c < channels; ++c) {
      size_t i = f * size_t(channels) + size_t(c);
      double v = std::round(in[i] * g);
      out[i] = int16_t(std::clamp(v, -32768.0, 32767.0));
    }
  }
  return out;
}

// Every sample value at the ends and around zero, odd values (halves under
// a gain of 1/2), and a loud sweep.
std::vector<int16_t> testSignal(size_t count) {
  static const int16_t edges[] = {-32768, -32767, -32766, -16385, -16384, -3,    -2,    -1,
                                  0,      1,      2,      3,      16383,  16384, 32766, 32767};
  std::vector<int16_t> s(count);
  for (size_t i = 0; i < count; ++i)
    s[i] = i < std::size(edges) ? edges[i] : int16_t(uint16_t(i * 40503u + 12345u));
  return s;
}

struct GainCase {
  const char* what;
  double level, from, step;
};

const GainCase kGains[] = {
    {"full scale", 1.0, 1.0, 0.0},
    {"silent", 1.0, 0.0, 0.0},
    {"silent level", 0.0, 1.0, 0.0},
    {"half: ties round away from zero", 0.5, 1.0, 0.0},
    {"level 64 of 128 at full volume", 64 / 128.0, 1.0, 0.0},
    {"level 255 clips", 255 / 128.0, 1.0, 0.0},
    {"level 129", 129 / 128.0, 1.0, 0.0},
    {"level 80 of the show", 80 / 128.0, 1.0, 0.0},
    {"level 80 at volume 37", 80 / 128.0, 37 / 64.0, 0.0},
    {"level 255 at volume 1", 255 / 128.0, 1 / 64.0, 0.0},
    {"level 128 at volume 63", 1.0, 63 / 64.0, 0.0},
    {"level 1", 1 / 128.0, 1.0, 0.0},
    {"a third", 1.0, 1 / 3.0, 0.0},
    {"fading out", 1.0, 1.0, -4.0 / 64.0},
    {"fading in", 1.0, 0.5, 4.0 / 64.0},
    {"last step of a fade to silence", 1.0, 4.0 / 64.0, -4.0 / 64.0},
    {"loud level fading", 255 / 128.0, 0.75, -4.0 / 64.0},
    {"small ramp", 1.0, 1.0 - 1.0 / 64.0, 1.0 / 64.0},
};

TEST(OutputGain, FastPathsGiveThePlainComputationsSamples) {
  const size_t kFrames[] = {0, 1, 2, 3, 7, 441, 882, 960, 1103};
  for (const GainCase& g : kGains) {
    for (int channels : {1, 2}) {
      for (size_t frames : kFrames) {
        SCOPED_TRACE(::testing::Message()
                     << g.what << ", " << channels << " channel(s), " << frames << " frames");
        std::vector<int16_t> in = testSignal(frames * size_t(channels));
        std::vector<int16_t> want = plainGain(in, frames, channels, g.level, g.from, g.step);
        std::vector<int16_t> out(in.size(), 0x5555);
        applyOutputGain(in.data(), out.data(), frames, channels, g.level, g.from, g.step);
        ASSERT_EQ(out, want);
        // In place, as the player does for a silent tick.
        applyOutputGain(in.data(), in.data(), frames, channels, g.level, g.from, g.step);
        ASSERT_EQ(in, want);
      }
    }
  }
}

TEST(OutputGain, EverySampleValueRoundsAsThePlainComputation) {
  std::vector<int16_t> all(65536);
  for (size_t i = 0; i < all.size(); ++i) all[i] = int16_t(uint16_t(i));
  for (double gain : {0.5, 0.25, 0.75, 1.5, 1 / 3.0, 0.999, 1.001, 255 / 128.0, 80 / 128.0,
                      1 / 8192.0, 3 / 8192.0, 4095 / 8192.0, 32767 / 8192.0, 3.999, -0.5}) {
    SCOPED_TRACE(gain);
    std::vector<int16_t> out(all.size());
    applyOutputGain(all.data(), out.data(), all.size(), 1, 1.0, gain, 0.0);
    ASSERT_EQ(out, plainGain(all, all.size(), 1, 1.0, gain, 0.0));
  }
}

}  // namespace
}  // namespace player
