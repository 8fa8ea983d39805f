/*
 * Reduces a float canvas to one byte per pixel, an index into the whole palette rather than into
 * the allowed range. Both ditherers scale colours to the palette's 0…63 units and ask a Nearest,
 * built for that call, for the closest entry. Diffusion alters pixels still to come, so it works
 * on a copy of the image; the ordered variant depends only on a pixel's colour and position.
 */
#include "content/image_dither.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

// Remembers each search result by quantised colour, with -1 for one not yet looked up. The palette
// is held by pointer and must stay alive and unchanged while this is in use.
class Nearest {
 public:
  explicit Nearest(const PaletteRange& r) : range_(r), cache_(1 << 18, -1) {}
  // c in 6-bit units (clamped).
  int find(float r, float g, float b) {
    int q[3] = {clamp6(r), clamp6(g), clamp6(b)};
    // Six bits per channel give 2^18 keys, the size of the cache.
    int key = (q[0] << 12) | (q[1] << 6) | q[2];
    if (cache_[key] >= 0) return cache_[key];
    const std::vector<uint8_t>& p = *range_.palette;
    int best = range_.first, bestD = 1 << 30;
    for (int i = range_.first; i < range_.first + range_.count; ++i) {
      int dr = q[0] - p[i * 3], dg = q[1] - p[i * 3 + 1], db = q[2] - p[i * 3 + 2];
      int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      // The strict comparison gives ties to the lowest index.
      if (d < bestD) bestD = d, best = i;
    }
    cache_[key] = static_cast<int16_t>(best);
    return best;
  }

 private:
  static int clamp6(float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 63); }
  PaletteRange range_;
  std::vector<int16_t> cache_;
};

}  // namespace

std::vector<uint8_t> ditherDiffused(const Canvas& image, const PaletteRange& range,
                                    float strength) {
  const int w = image.width(), h = image.height();
  std::vector<float> work(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb& c = image.at(x, y);
      float* p = &work[(size_t(y) * w + x) * 3];
      p[0] = std::clamp(c.r, 0.0f, 1.0f) * 63;
      p[1] = std::clamp(c.g, 0.0f, 1.0f) * 63;
      p[2] = std::clamp(c.b, 0.0f, 1.0f) * 63;
    }
  }
  Nearest nearest(range);
  const std::vector<uint8_t>& pal = *range.palette;
  std::vector<uint8_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const bool reverse = y & 1;
    for (int i = 0; i < w; ++i) {
      const int x = reverse ? w - 1 - i : i;
      // Mirrors the kernel with the scan direction, so error lands only on pixels not yet visited.
      const int dir = reverse ? -1 : 1;
      float* p = &work[(size_t(y) * w + x) * 3];
      int index = nearest.find(p[0], p[1], p[2]);
      out[size_t(y) * w + x] = static_cast<uint8_t>(index);
      for (int k = 0; k < 3; ++k) {
        // Measuring from the clamped value keeps piled-up error beyond 0…63 from being passed on.
        // A value of 20 matched to 16 at strength 0.85 leaves 3.4, of which 1.49 goes to the next
        // pixel.
        float err = (std::clamp(p[k], 0.0f, 63.0f) - pal[index * 3 + k]) * strength;
        auto spread = [&](int dx, int dy, float f) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || nx >= w || ny >= h) return;
          work[(size_t(ny) * w + nx) * 3 + k] += err * f;
        };
        spread(dir, 0, 7 / 16.0f);
        spread(-dir, 1, 3 / 16.0f);
        spread(0, 1, 5 / 16.0f);
        spread(dir, 1, 1 / 16.0f);
      }
    }
  }
  return out;
}

std::vector<uint8_t> ditherOrdered(const Canvas& image, const PaletteRange& range, float spread) {
  static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  Nearest nearest(range);
  std::vector<uint8_t> out(size_t(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Thresholds run from -0.492 to +0.492 times spread. One shift serves all three channels, so
      // it changes brightness rather than tint.
      const float t = ((bayer[y & 7][x & 7] + 0.5f) / 64.0f - 0.5f) * spread;
      const Rgb& c = image.at(x, y);
      out[size_t(y) * image.width() + x] =
          static_cast<uint8_t>(nearest.find((c.r + t) * 63, (c.g + t) * 63, (c.b + t) * 63));
    }
  }
  return out;
}

}  // namespace content
