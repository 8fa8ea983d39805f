#include "player/output_gain.h"

#include <algorithm>
#include <cstring>

namespace player {
namespace {

// std::round of v held to 16 bits, without the library call. Past the 16-bit
// range both end at the limit, so v is first held where truncating it to an
// integer is exact (and v minus its truncation is exact too).
inline int16_t roundToSample(double v) {
  v = std::clamp(v, -40000.0, 40000.0);
  int32_t t = int32_t(v);
  double rest = v - double(t);
  t += (rest >= 0.5) - (rest <= -0.5);
  return int16_t(std::clamp<int32_t>(t, -32768, 32767));
}

void scaleConstant(const int16_t* in, int16_t* out, size_t count, double g) {
  for (size_t i = 0; i < count; ++i) out[i] = roundToSample(double(in[i]) * g);
}

}  // namespace

void applyOutputGain(const int16_t* in, int16_t* out, size_t frames, int channels, double level,
                     double from, double step) {
  size_t count = frames * size_t(channels);
  if (count == 0) return;
  if (step == 0.0) {
    // The gain holds for the whole tick: from + 0 x ... is `from` itself.
    double g = level * from;
    if (g == 1.0) {
      if (out != in) std::memmove(out, in, count * sizeof(int16_t));
    } else if (g == 0.0) {
      std::fill(out, out + count, int16_t(0));
    } else {
      scaleConstant(in, out, count, g);
    }
    return;
  }
  for (size_t f = 0; f < frames; ++f) {
    double g = level * (from + step * double(f + 1) / double(frames));
    for (int c = 0; c < channels; ++c) {
      size_t i = f * size_t(channels) + size_t(c);
      out[i] = roundToSample(double(in[i]) * g);
    }
  }
}

}  // namespace player
