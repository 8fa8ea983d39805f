/*
 * Turns indexed frames into true colour and scales them. framePicture() looks up each dot in its
 * line's palette; PictureScaler then works from tables of taps, one per output column and row,
 * each naming two source samples and a blend weight. prepare() rebuilds the tables only when a
 * size or the mode changes, and scale() goes across the source lines first and then blends them
 * down.
 */
#include "host/sharp_scaler.h"

#include <algorithm>

#include "host/rgb_frame.h"

namespace host {
namespace {

// Taps of an axis of `source` samples scaled to `out`, through a whole-number
// prescale by `repeat` (1 for plain bilinear). The prescaled sample i is the
// source sample i / repeat.
std::vector<ScaleTap> bilinearTaps(int source, int out, int repeat) {
  std::vector<ScaleTap> taps(static_cast<size_t>(out));
  int64_t scaled = int64_t(source) * repeat;
  for (int x = 0; x < out; ++x) {
    // Centre of output sample x in prescaled samples, in 1/256: (x + 0.5) *
    // scaled / out - 0.5.
    int64_t u = ((2 * int64_t(x) + 1) * scaled * 256) / (2 * int64_t(out)) - 128;
    // The first output centres can fall before the first sample, as in 2 samples to 4, where x = 0
    // gives 64 - 128 = -64. They are held at the edge, as are those past the end by the limits on
    // i0 and i1.
    if (u < 0) u = 0;
    int64_t i0 = u >> 8;
    int64_t i1 = std::min<int64_t>(i0 + 1, scaled - 1);
    i0 = std::min<int64_t>(i0, scaled - 1);
    // Taking 2 samples to 3 with repeat 2 gives 4 prescaled samples. x = 1 has u = 512 - 128 =
    // 384, so it lies halfway between prescaled 1 and 2, which are source 0 and 1, with weight
    // 128. x = 0 and x = 2 have both taps on one source sample and stay unblended.
    taps[size_t(x)] = {int(i0 / repeat), int(i1 / repeat), uint32_t(u & 0xFF)};
  }
  return taps;
}

std::vector<ScaleTap> nearestTaps(int source, int out) {
  std::vector<ScaleTap> taps(static_cast<size_t>(out));
  for (int x = 0; x < out; ++x) {
    int s = int(int64_t(x) * source / out);
    taps[size_t(x)] = {s, s, 0};
  }
  return taps;
}

// w runs from 0 to 256. Red and blue share one multiplication because each has 8 free bits above
// it, and 255 * 256 still fits in those 16.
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
  // A frame without pixels or DAC stays opaque black at its full size.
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
  PictureScaler().scale(source, outWidth, outHeight, mode, out);
}

void PictureScaler::prepare(int sourceWidth, int sourceHeight, int outWidth, int outHeight,
                            ScaleMode mode) {
  if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ && outWidth == outWidth_ &&
      outHeight == outHeight_ && mode == mode_ && !columns_.empty())
    return;
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  outWidth_ = outWidth;
  outHeight_ = outHeight;
  mode_ = mode;
  std::vector<ScaleTap> columns, rows;
  if (mode == ScaleMode::Nearest) {
    columns = nearestTaps(sourceWidth, outWidth);
    rows = nearestTaps(sourceHeight, outHeight);
  } else {
    // The smallest whole multiple that covers the output: the bilinear step
    // then only ever shrinks a little, blending at most one pixel per stroke
    // edge (growing from a smaller multiple would smear every edge).
    auto cover = [](int out, int in) { return std::max(1, (out + in - 1) / in); };
    // For 320 dots to 1000 the multiple is (1000 + 319) / 320 = 4; to exactly 960 it is 3, and the
    // taps then need no blending.
    int rx = mode == ScaleMode::Sharp ? cover(outWidth, sourceWidth) : 1;
    int ry = mode == ScaleMode::Sharp ? cover(outHeight, sourceHeight) : 1;
    columns = bilinearTaps(sourceWidth, outWidth, rx);
    rows = bilinearTaps(sourceHeight, outHeight, ry);
  }
  columns_ = std::move(columns);
  rows_ = std::move(rows);
  across_.assign(size_t(sourceHeight) * size_t(outWidth), 0);
  done_.assign(size_t(sourceHeight), 0);
}

// out must not be the source picture, since its size and pixels are changed before the source is
// read.
void PictureScaler::scale(const ArgbPicture& source, int outWidth, int outHeight, ScaleMode mode,
                          ArgbPicture& out) {
  out.width = std::max(0, outWidth);
  out.height = std::max(0, outHeight);
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  if (source.width <= 0 || source.height <= 0 || out.width == 0 || out.height == 0) {
    std::fill(out.pixels.begin(), out.pixels.end(), 0xFF000000u);
    return;
  }
  prepare(source.width, source.height, out.width, out.height, mode);
  // The tables outlast a frame but the scaled lines do not, so each call marks all of them as
  // unmade.
  std::fill(done_.begin(), done_.end(), 0);
  // Each source line scaled across once, then lines blended down.
  auto line = [&](int y) -> const uint32_t* {
    uint32_t* dst = across_.data() + size_t(y) * size_t(out.width);
    // Lines are made on demand: when shrinking, source lines that no row refers to are never
    // scaled, and a line used by several rows is scaled once.
    if (!done_[size_t(y)]) {
      const uint32_t* src = source.pixels.data() + size_t(y) * size_t(source.width);
      for (int x = 0; x < out.width; ++x) {
        const ScaleTap& t = columns_[size_t(x)];
        dst[x] = blend(src[t.first], src[t.second], t.weight);
      }
      done_[size_t(y)] = 1;
    }
    return dst;
  };
  for (int y = 0; y < out.height; ++y) {
    const ScaleTap& t = rows_[size_t(y)];
    const uint32_t* a = line(t.first);
    uint32_t* dst = out.pixels.data() + size_t(y) * size_t(out.width);
    if (t.weight == 0) {
      std::copy(a, a + out.width, dst);
    } else {
      // The pointer a stays good here, because line() writes into across_ without resizing it.
      const uint32_t* b = line(t.second);
      for (int x = 0; x < out.width; ++x) dst[x] = blend(a[x], b[x], t.weight);
    }
  }
}

}  // namespace host
