// The landscape's ground: periodic noise hills and ridged mountain ranges
// on a 1024-cell torus, a valley carved along the flight's track with a
// river at its bottom and lakes where it widens, and saddles where the
// flight climbs over a ridge.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/landscape.h"

namespace content {
namespace {

constexpr int N = kLandSide;
constexpr double kValleyRadius = 68;

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// Smooth value noise 0 ... 1 with lattice spacing `cell` (a divisor of the
// map side, so it wraps with the map).
double noise(double x, double y, int cell, uint32_t seed) {
  int n = N / cell;
  double fx = x / cell, fy = y / cell;
  double ix = std::floor(fx), iy = std::floor(fy);
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  auto at = [&](int a, int b) {
    return double(hash(uint32_t(((a % n) + n) % n), uint32_t(((b % n) + n) % n), seed) >> 8) /
           double(1 << 24);
  };
  int x0 = int(ix), y0 = int(iy);
  double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
  double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

double fbm(double x, double y, int cell, int octaves, uint32_t seed) {
  double sum = 0, amp = 1, total = 0;
  for (int o = 0; o < octaves && cell >= 2; ++o, cell /= 2, amp *= 0.5) {
    sum += amp * noise(x, y, cell, seed + o);
    total += amp;
  }
  return sum / total;
}

// Sharp crests where the noise crosses its middle.
double ridged(double x, double y, uint32_t seed) {
  double sum = 0, amp = 1, total = 0, weight = 1;
  for (int cell = 128; cell >= 4; cell /= 2, amp *= 0.5) {
    double r = 1 - std::fabs(2 * noise(x, y, cell, seed + cell) - 1);
    r *= r * weight;
    weight = std::clamp(r * 1.6, 0.0, 1.0);
    sum += amp * r;
    total += amp;
  }
  return sum / total;
}

double smooth(double e0, double e1, double v) {
  double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Shortest signed difference on the torus.
double wrapDelta(double d) { return d - N * std::round(d / N); }

// Where along the flight the valley gives way to a ridge to climb over,
// and where it opens into a lake (frames of the track).
constexpr int kRidgeFrames[] = {980, 2350, 3600};
constexpr int kLakeFrames[] = {520, 1700, 3050, 4150};

}  // namespace

std::vector<float> makeTerrain(const std::vector<LandPoint>& track) {
  // Distance to the track, stamped around
  // every second frame.
  std::vector<float> dist(size_t(N) * N, 1e9f);
  const int r = int(kValleyRadius) + 2;
  for (size_t f = 0; f < track.size(); f += 2) {
    double px = track[f].x, py = track[f].y;
    int cx = int(std::floor(px)), cy = int(std::floor(py));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        double ex = cx + dx + 0.5 - px, ey = cy + dy + 0.5 - py;
        float d = float(std::sqrt(ex * ex + ey * ey));
        size_t i = size_t((cy + dy) & (N - 1)) * N + size_t((cx + dx) & (N - 1));
        dist[i] = std::min(dist[i], d);
      }
  }
  // Distance on the torus to a point of the track.
  auto distanceTo = [&](int x, int y, int frame) {
    const LandPoint& p = track[size_t(frame)];
    double gx = wrapDelta(x + 0.5 - p.x), gy = wrapDelta(y + 0.5 - p.y);
    return std::sqrt(gx * gx + gy * gy);
  };
  std::vector<float> h(size_t(N) * N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      size_t i = size_t(y) * N + x;
      double base = std::clamp((fbm(x, y, 128, 6, 11) - 0.5) * 2.4 + 0.5, 0.0, 1.0);
      double hills = 7 + 40 * base;
      double ranges = smooth(0.36, 0.62, fbm(x + 300, y, 256, 2, 23));
      // Warped so that the crests wander instead of following the lattice.
      double wx = x + 70 * (fbm(x, y, 64, 3, 41) - 0.5), wy = y + 70 * (fbm(x, y, 64, 3, 43) - 0.5);
      double t = hills + ranges * 96 * ridged(wx, wy, 37);
      // The ridges: a mound across the track where the carving fades;
      // the lakes: the river widens.
      double ridge = 0, carve = 1, lake = 0;
      for (int f : kRidgeFrames) {
        double d = distanceTo(x, y, f);
        ridge += 52 * std::exp(-(d * d) / (64.0 * 64.0));
        carve -= 0.85 * std::exp(-(d * d) / (40.0 * 40.0));
      }
      for (int f : kLakeFrames) {
        double d = distanceTo(x, y, f);
        lake += std::exp(-(d * d) / (30.0 * 30.0));
      }
      carve = std::max(carve, 0.1);
      t += ridge;
      double d = dist[i];
      // The valley's floor rises gently away from the river.
      double wobble = 6 * (noise(x, y, 16, 51) - 0.5);
      // Around a lake the valley floor widens with the water.
      double s = std::clamp((std::max(0.0, d - lake * 22) + wobble) / kValleyRadius, 0.0, 1.0);
      double floorH = 5.5 + 3.5 * noise(x, y, 32, 53);
      // A flat floor by the river, then the slopes rise to the hills.
      double profile = floorH + (t - floorH) * std::pow(smooth(0.22, 1.0, s), 1.3);
      double v = t + carve * (std::min(profile, t) - t);
      // River along the bottom, lakes where the valley widens.
      double riverWidth = 2.0 + 1.5 * noise(x, y, 8, 57) + lake * 22;
      if (carve > 0.5 && d + wobble * 0.3 < riverWidth)
        v = kLandWaterLevel - 1;
      else if (carve > 0.5 && d < riverWidth + 3)
        v = std::min(v, kLandWaterLevel + 1.0 + (d - riverWidth));
      // Soft tops: the ranges approach the highest height.
      if (v > 86) v = 86 + (kLandHighest - 86) * (1 - std::exp(-(v - 86) / 30.0));
      h[i] = float(std::clamp(v, 0.0, double(kLandHighest)));
    }
  return h;
}

std::vector<uint8_t> colourTerrain(const std::vector<float>& terrain) {
  std::vector<uint8_t> out(terrain.size());
  auto at = [&](int x, int y) { return terrain[size_t(y & (N - 1)) * N + size_t(x & (N - 1))]; };
  // Light from the upper left of the usual view, a little from behind.
  const double lx = 0.55, ly = -0.45, lz = 0.70;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      double hgt = at(x, y);
      double gx = (at(x + 1, y) - at(x - 1, y)) * 0.5, gy = (at(x, y + 1) - at(x, y - 1)) * 0.5;
      double slope = std::sqrt(gx * gx + gy * gy);
      double len = std::sqrt(gx * gx + gy * gy + 1);
      double lit = std::max(0.0, (-gx * lx - gy * ly + lz) / len);
      double grain = noise(x, y, 4, 71) - 0.5;
      double patch = fbm(x, y, 64, 4, 73);
      uint8_t ramp;
      double shade = 0.18 + 0.82 * lit + 0.12 * grain;
      if (hgt < kLandWaterLevel + 0.5) {
        ramp = kRampWater;
        shade = 0.32 + 0.10 * grain + 0.06 * (noise(x, y, 32, 75) - 0.5);
      } else if (hgt < kLandWaterLevel + 2.5 && slope < 1.2) {
        ramp = kRampSand;
      } else if (hgt > 92 + 12 * (patch - 0.5) && slope < 1.3) {
        ramp = kRampSnow;
      } else if (slope > 1.05 + 0.5 * (patch - 0.5) || hgt > 80 + 14 * (patch - 0.5)) {
        ramp = patch > 0.5 ? kRampRock : kRampEarth;
      } else if (hgt > 14 && hgt < 64 && patch > 0.52) {
        ramp = hgt > 38 ? kRampPine : kRampForest;
        shade -= 0.08;
      } else {
        ramp = patch < 0.42 ? kRampDryGrass : kRampGrass;
        shade += 0.04 * (hgt - 20) / 40;
      }
      int index = int(std::lround(std::clamp(shade, 0.0, 1.0) * 15));
      out[size_t(y) * N + x] = uint8_t(ramp + index);
    }
  return out;
}

}  // namespace content
