/*
 * Does the raster arithmetic beneath the painted pictures. Shapes become coverage masks, which can
 * be blurred, grown or stamped together and are then laid on a colour canvas either as paint or as
 * added light. Reads near a mask's border go through Mask::sample and canvas writes through blend
 * or add, which do the clipping, so shapes may hang over an edge; at() itself is unchecked. Noise
 * stands apart and depends only on its seed and the arguments.
 */
#include "content/image_canvas.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace content {

Rgb hexColour(unsigned rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
}

// No stops give black. With 4 stops and t = 0.5 the position is 1.5, so the result lies halfway
// between stops 1 and 2.
Rgb ramp(const std::vector<Rgb>& stops, float t) {
  if (stops.empty()) return {};
  if (stops.size() == 1) return stops[0];
  t = std::clamp(t, 0.0f, 1.0f) * (stops.size() - 1);
  // At t = 1 the position is the last index; holding i one below it keeps stops[i + 1] valid and
  // makes the mix factor 1.
  size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
  return mix(stops[i], stops[i + 1], t - i);
}

float Mask::sample(int x, int y, bool wrap) const {
  if (wrap) {
    // C++'s % keeps the sign of the left operand, hence the second step: for width 8, x = -1 gives
    // -1, then 7.
    x = ((x % width_) + width_) % width_;
    y = ((y % height_) + height_) % height_;
  } else if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return 0;
  }
  return at(x, y);
}

// Each pass averages rows from a into b, then columns from b back into a, so a holds the result
// after every pass. A running sum makes the cost per pixel independent of the radius. Without
// wrap, the zeros outside still count in the divisor, so coverage fades near the borders.
Mask Mask::blurred(int radius, bool wrap) const {
  Mask a = *this;
  if (radius <= 0) return a;
  Mask b(width_, height_);
  const float n = 2.0f * radius + 1;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height_; ++y) {
      float sum = 0;
      for (int k = -radius; k <= radius; ++k) sum += a.sample(k, y, wrap);
      for (int x = 0; x < width_; ++x) {
        b.at(x, y) = sum / n;
        // Slides the window one pixel: the one entering on the right is added, the one leaving on
        // the left removed.
        sum += a.sample(x + radius + 1, y, wrap) - a.sample(x - radius, y, wrap);
      }
    }
    for (int x = 0; x < width_; ++x) {
      float sum = 0;
      for (int k = -radius; k <= radius; ++k) sum += b.sample(x, k, wrap);
      for (int y = 0; y < height_; ++y) {
        a.at(x, y) = sum / n;
        sum += b.sample(x, y + radius + 1, wrap) - b.sample(x, y - radius, wrap);
      }
    }
  }
  return a;
}

Mask Mask::grown(int radius, bool wrap) const {
  Mask out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float best = 0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          float d = std::sqrt(float(dx * dx + dy * dy));
          if (d > radius + 0.5f) continue;
          // Soft edge in the last half pixel keeps outlines smooth.
          float w = std::min(1.0f, radius + 0.5f - d + 0.5f);
          // For radius 2, offset (2, 1) is 2.24 away and weighs 0.76, while (2, 2) at 2.83 was
          // skipped above.
          best = std::max(best, sample(x + dx, y + dy, wrap) * w);
        }
      }
      out.at(x, y) = best;
    }
  }
  return out;
}

void Mask::stamp(const Mask& src, int x, int y, bool wrap) {
  for (int sy = 0; sy < src.height(); ++sy) {
    for (int sx = 0; sx < src.width(); ++sx) {
      int tx = x + sx, ty = y + sy;
      if (wrap) {
        tx = ((tx % width_) + width_) % width_;
        ty = ((ty % height_) + height_) % height_;
      } else if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) {
        continue;
      }
      at(tx, ty) = std::max(at(tx, ty), src.at(sx, sy));
    }
  }
}

Mask polygonMask(int width, int height, const std::vector<Point>& points) {
  Mask m(width, height);
  const int n = static_cast<int>(points.size());
  if (n < 3) return m;
  std::vector<float> xs;
  for (int y = 0; y < height; ++y) {
    for (int sub = 0; sub < 4; ++sub) {
      const float sy = y + (sub + 0.5f) / 4;
      xs.clear();
      for (int i = 0; i < n; ++i) {
        Point a = points[i], b = points[(i + 1) % n];
        // The half-open test counts a vertex shared by two edges consistently, so crossings come
        // in pairs, and it rejects horizontal edges, which would divide by zero.
        if ((a.y <= sy) != (b.y <= sy)) xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        for (int s = 0; s < 4; ++s) {
          const float off = (s + 0.5f) / 4;
          // Picks the pixels whose sample point x + off lies in [xs[k], xs[k + 1]). A span from 1
          // to 3 with off = 0.125 gives x0 = 1 and x1 = 2; a pixel hit by all 16 samples reaches
          // 1.
          int x0 = static_cast<int>(std::ceil(xs[k] - off)),
              x1 = static_cast<int>(std::ceil(xs[k + 1] - off)) - 1;
          for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) m.at(x, y) += 1.0f / 16;
        }
      }
    }
  }
  return m;
}

// The first point is not repeated at the end; polygonMask closes the outline itself.
std::vector<Point> ellipsePoints(float cx, float cy, float rx, float ry, int steps) {
  std::vector<Point> p;
  for (int i = 0; i < steps; ++i) {
    float a = 6.2831853f * i / steps;
    p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return p;
}

void Canvas::blend(int x, int y, Rgb c, float alpha) {
  if (!inside(x, y) || alpha <= 0) return;
  Rgb& p = at(x, y);
  p = mix(p, c, std::min(alpha, 1.0f));
}

void Canvas::add(int x, int y, Rgb c) {
  if (!inside(x, y)) return;
  at(x, y) = at(x, y) + c;
}

void Canvas::paint(const Mask& mask, int x, int y, Rgb colour, float opacity) {
  for (int my = 0; my < mask.height(); ++my) {
    for (int mx = 0; mx < mask.width(); ++mx) {
      blend(x + mx, y + my, colour, mask.at(mx, my) * opacity);
    }
  }
}

void Canvas::addLight(const Mask& mask, int x, int y, Rgb colour) {
  for (int my = 0; my < mask.height(); ++my) {
    for (int mx = 0; mx < mask.width(); ++mx) {
      float a = mask.at(mx, my);
      if (a > 0) add(x + mx, y + my, colour * a);
    }
  }
}

// The standard fixes mt19937's output sequence, so a seed gives the same lattice on every
// platform.
Noise::Noise(unsigned seed) : lattice_(256 * 256) {
  std::mt19937 rng(seed);
  for (float& v : lattice_) v = (rng() & 0xFFFF) / 65535.0f;
}

float Noise::value(float x, float y, int cells, float period) const {
  const float fx = x * cells / period, fy = y * cells / period;
  const float ix = std::floor(fx), iy = std::floor(fy);
  float tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int gx, int gy) {
    // Wrapping by the cell count makes the field tile: with 8 cells, lattice column 8 is column 0
    // again.
    gx = ((gx % cells) + cells) % cells;
    gy = ((gy % cells) + cells) % cells;
    return lattice_[(gy & 255) * 256 + (gx & 255)];
  };
  const int x0 = static_cast<int>(ix), y0 = static_cast<int>(iy);
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

// Shifting each octave keeps their lattices from lining up at the origin, and whole doublings of
// cells keep the tiling. Dividing by the total weight (1.75 for 3 octaves) returns the sum to 0…1,
// so octaves must be at least 1.
float Noise::fractal(float x, float y, int cells, float period, int octaves) const {
  float sum = 0, weight = 0, amplitude = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * value(x + 17.0f * o, y + 31.0f * o, cells << o, period);
    weight += amplitude;
    amplitude *= 0.5f;
  }
  return sum / weight;
}

}  // namespace content
