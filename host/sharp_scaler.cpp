#include "host/sharp_scaler.h"

#include <algorithm>

#include "host/rgb_frame.h"

namespace host {
namespace {

// One output column (or row): the two source samples it blends and the
// weight of the second, 0-256.
struct Tap {
  int first = 0, second = 0;
  uint32_t weight = 0;
};

// Taps of an axis of `source` samples scaled to `out`, through a whole-number
// prescale by `repeat` (1 for plain bilinear). The prescaled sample i is the
// source sample i / repeat.
std::vector<Tap> bilinearTaps(int source, int out, int repeat) {
  std::vector<Tap> taps(static_cast<size_t>(out));
  int64_t scaled = int64_t(source) * repeat;
  for (int x = 0; x < out; ++x) {
    // Centre of output sample x in prescaled samples, in 1/256: (x + 0.5) *
    // scaled / out - 0.5.
    int64_t u = ((2 * int64_t(x) + 1) * scaled * 256) / (2 * int64_t(out)) - 128;
    if (u < 0) u = 0;
    int64_t i0 = u >> 8;
    int64_t i1 = std::min<int64_t>(i0 + 1, scaled - 1);
    i0 = std::min<int64_t>(i0, scaled - 1);
    taps[size_t(x)] = {int(i0 / repeat), int(i1 / repeat), uint32_t(u & 0xFF)};
  }
  return taps;
}

std::vector<Tap> nearestTaps(int source, int out) {
  std::vector<Tap> taps(static_cast<size_t>(out));
  for (int x = 0; x < out; ++x) {
    int s = int(int64_t(x) * source / out);
    taps[size_t(x)] = {s, s, 0};
  }
  return taps;
}

inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
  if (w == 0 || a == b) return a;
  uint32_t v = 256 - w;
  uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

}  // namespace

void framePicture(const pc::FrameInfo& info, ArgbPicture& out) {
  out.width = std::max(0, info.width);
  out.height = std::max(0, info.height);
  out.pixels.assign(size_t(out.width) * size_t(out.height), 0xFF000000u);
  if (!info.pixels || !info.dac) return;
  uint32_t palette[256];
  const uint8_t* paletteOf = nullptr;
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* dac = info.lineDac ? info.lineDac[y] : info.dac;
    if (dac != paletteOf) {
      dacToArgb(dac, palette);
      paletteOf = dac;
    }
    const uint8_t* src = info.pixels + size_t(y) * size_t(out.width);
    uint32_t* dst = out.pixels.data() + size_t(y) * size_t(out.width);
    for (int x = 0; x < out.width; ++x) dst[x] = palette[src[x]];
  }
}

void scalePicture(const ArgbPicture& source, int outWidth, int outHeight, ScaleMode mode,
                  ArgbPicture& out) {
  out.width = std::max(0, outWidth);
  out.height = std::max(0, outHeight);
  out.pixels.assign(size_t(out.width) * size_t(out.height), 0xFF000000u);
  if (source.width <= 0 || source.height <= 0 || out.width == 0 || out.height == 0) return;
  std::vector<Tap> columns, rows;
  if (mode == ScaleMode::Nearest) {
    columns = nearestTaps(source.width, out.width);
    rows = nearestTaps(source.height, out.height);
  } else {
    // The smallest whole multiple that covers the output: the bilinear step
    // then only ever shrinks a little, blending at most one pixel per stroke
    // edge (growing from a smaller multiple would smear every edge).
    auto cover = [](int out, int in) { return std::max(1, (out + in - 1) / in); };
    int rx = mode == ScaleMode::Sharp ? cover(out.width, source.width) : 1;
    int ry = mode == ScaleMode::Sharp ? cover(out.height, source.height) : 1;
    columns = bilinearTaps(source.width, out.width, rx);
    rows = bilinearTaps(source.height, out.height, ry);
  }
  // Each source line scaled across once, then lines blended down.
  std::vector<uint32_t> across(size_t(source.height) * size_t(out.width));
  std::vector<bool> done(static_cast<size_t>(source.height), false);
  auto line = [&](int y) -> const uint32_t* {
    uint32_t* dst = across.data() + size_t(y) * size_t(out.width);
    if (!done[size_t(y)]) {
      const uint32_t* src = source.pixels.data() + size_t(y) * size_t(source.width);
      for (int x = 0; x < out.width; ++x) {
        const Tap& t = columns[size_t(x)];
        dst[x] = blend(src[t.first], src[t.second], t.weight);
      }
      done[size_t(y)] = true;
    }
    return dst;
  };
  for (int y = 0; y < out.height; ++y) {
    const Tap& t = rows[size_t(y)];
    const uint32_t* a = line(t.first);
    const uint32_t* b = t.weight ? line(t.second) : a;
    uint32_t* dst = out.pixels.data() + size_t(y) * size_t(out.width);
    if (t.weight == 0) {
      std::copy(a, a + out.width, dst);
    } else {
      for (int x = 0; x < out.width; ++x) dst[x] = blend(a[x], b[x], t.weight);
    }
  }
}

}  // namespace host
