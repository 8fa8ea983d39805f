// A still of a figure file at its starting place, for the content previews:
// its triangles textured the way the figure file maps them, over the
// background it appears on.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/rubber.h"

namespace content {
namespace {

// Reads little-endian words from a file, 0 past its end.
struct Reader {
  const Bytes& b;
  size_t at = 0;
  bool ok = true;
  int32_t i32() {
    if (at + 4 > b.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                 uint32_t(b[at + 3]) << 24;
    at += 4;
    return int32_t(v);
  }
  int16_t i16() {
    if (at + 2 > b.size()) {
      ok = false;
      return 0;
    }
    int16_t v = int16_t(uint16_t(b[at] | b[at + 1] << 8));
    at += 2;
    return v;
  }
};

}  // namespace

Bytes rubberFigurePreview(const Bytes& figure, const Bytes& background) {
  constexpr size_t kPicture = 64000, kPalette = 768;
  if (background.size() < kPalette + kPicture) return {};
  Bytes out(kPicture + kPalette);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      out[size_t(y * 320 + x)] =
          background[kPalette + size_t(x % 4) * 16000 + size_t(y * 80 + x / 4)];
  std::memcpy(out.data() + kPicture, background.data(), kPalette);

  Reader r{figure};
  const int32_t p = r.i32(), n = r.i32(), s = r.i32();
  if (!r.ok || p < 0 || n <= 0 || s < 0 || p > 4096 || n > 4096 || s > 65536) return {};
  r.at += size_t(p) * 16;
  const size_t count = size_t(n);
  std::vector<float> x(count), y(count);
  for (int i = 0; i < n; ++i) {
    x[size_t(i)] = float(r.i32() >> 16) + 160;
    y[size_t(i)] = float(r.i32() >> 16) + 100;
    r.i32();
    r.i32();
  }
  r.at += size_t(s) * 16;
  const int32_t w = r.i32(), h = r.i32();
  if (!r.ok || w <= 0 || h <= 0 || w > 256 || h > 256) return out;
  std::vector<int> u(count), v(count);
  for (int i = 0; i < n; ++i) {
    u[size_t(i)] = std::clamp<int>(r.i16(), 0, w - 1);
    v[size_t(i)] = std::clamp<int>(r.i16(), 0, h - 1);
  }
  const int32_t t = r.i32();
  if (!r.ok || t < 0 || t > 65536) return out;
  const size_t triangles = r.at;
  const size_t texture = triangles + size_t(t) * 12 + kPalette;
  if (texture + size_t(w) * size_t(h) > figure.size()) return out;
  for (int k = 0; k < t; ++k) {
    r.at = triangles + size_t(k) * 12;
    int c[3];
    for (int& corner : c) corner = r.i32();
    if (std::any_of(c, c + 3, [&](int i) { return i < 0 || i >= n; })) continue;
    float ax = x[size_t(c[0])], ay = y[size_t(c[0])], bx = x[size_t(c[1])], by = y[size_t(c[1])],
          cx = x[size_t(c[2])], cy = y[size_t(c[2])];
    float d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (d >= 0) continue;  // clockwise on screen: not drawn
    int left = std::max(0, int(std::floor(std::min({ax, bx, cx}))));
    int right = std::min(319, int(std::ceil(std::max({ax, bx, cx}))));
    int top = std::max(0, int(std::floor(std::min({ay, by, cy}))));
    int bottom = std::min(199, int(std::ceil(std::max({ay, by, cy}))));
    for (int py = top; py <= bottom; ++py)
      for (int px = left; px <= right; ++px) {
        float fx = px + 0.5f, fy = py + 0.5f;
        float l0 = ((bx - fx) * (cy - fy) - (by - fy) * (cx - fx)) / d;
        float l1 = ((cx - fx) * (ay - fy) - (cy - fy) * (ax - fx)) / d;
        float l2 = 1 - l0 - l1;
        if (l0 < 0 || l1 < 0 || l2 < 0) continue;
        int tu = int(l0 * u[size_t(c[0])] + l1 * u[size_t(c[1])] + l2 * u[size_t(c[2])]);
        int tv = int(l0 * v[size_t(c[0])] + l1 * v[size_t(c[1])] + l2 * v[size_t(c[2])]);
        tu = std::clamp(tu, 0, w - 1);
        tv = std::clamp(tv, 0, h - 1);
        out[size_t(py * 320 + px)] = figure[texture + size_t(tv * w + tu)];
      }
  }
  return out;
}

}  // namespace content
