#include "player/output_gain.h"

#include <algorithm>
#include <cmath>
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

// Levels are n / 128 and volumes k / 64, so a gain that holds is mostly
// n / 8192 for an integer n: then the double product is exact and its
// rounding is the integer one below, half away from zero.
constexpr int kExactShift = 13;
constexpr double kExactScale = double(1 << kExactShift);

inline int16_t scaleExact(int16_t s, int32_t n) {
  int32_t p = int32_t(s) * n;
  int32_t sign = p >> 31;  // 0 or -1
  int32_t q = (((p ^ sign) - sign) + (1 << (kExactShift - 1))) >> kExactShift;
  q = (q ^ sign) - sign;
  return int16_t(q < -32768 ? -32768 : q > 32767 ? 32767 : q);
}

// Eight samples at a time in vector registers, the same operations as
// scaleExact lane by lane.
using Lanes16 = int16_t __attribute__((vector_size(16)));
using Lanes32 = int32_t __attribute__((vector_size(32)));

void scaleExactAll(const int16_t* in, int16_t* out, size_t count, int32_t n) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    Lanes16 s;
    std::memcpy(&s, in + i, sizeof s);
    Lanes32 p = __builtin_convertvector(s, Lanes32) * n;
    Lanes32 sign = p >> 31;
    Lanes32 q = (((p ^ sign) - sign) + (1 << (kExactShift - 1))) >> kExactShift;
    q = (q ^ sign) - sign;
    q = q < -32768 ? Lanes32{} - 32768 : q;
    q = q > 32767 ? Lanes32{} + 32767 : q;
    Lanes16 r = __builtin_convertvector(q, Lanes16);
    std::memcpy(out + i, &r, sizeof r);
  }
  for (; i < count; ++i) out[i] = scaleExact(in[i], n);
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
    } else if (double scaled = g * kExactScale;
               std::fabs(scaled) <= 32767.0 && scaled == double(int32_t(scaled))) {
      scaleExactAll(in, out, count, int32_t(scaled));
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
