// The landscape flight's path: a ground track that wanders with smooth
// turns, its heading, and a height curve that keeps the camera low over the
// valleys and lifts it over ridges, all as 45 cubic segments.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "content/landscape.h"
#include "formats/landscape_curve.h"

namespace content {
namespace {

constexpr double kTurn = 65536.0;  // angle units a turn
constexpr double kCell = 65536.0;  // X and Y curve units a cell
constexpr double kHeadingScale = 4096.0;

void put32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

int32_t toFixed(double v) {
  return int32_t(std::llround(std::clamp(v, -2147483000.0, 2147483000.0)));
}

int32_t fixedTime(int k) { return int32_t(std::llround(landKnotTime(k) * 65536.0)); }

formats::PathCurve curveOf(const std::vector<uint8_t>& file) {
  return {formats::readLe32(file.data()), 0, file.data() + 4};
}

}  // namespace

double landKnotTime(int k) { return double(k) * kLandPathFrames / kLandSegments; }

std::vector<uint8_t> hermiteCurveFile(const std::vector<double>& values,
                                      const std::vector<double>& slopes) {
  std::vector<uint8_t> out;
  put32(out, kLandSegments);
  for (int k = 0; k < kLandSegments; ++k) {
    int32_t start = fixedTime(k), end = fixedTime(k + 1);
    double T = (end - start) / 65536.0;
    double p0 = values[k], p1 = values[k + 1], m0 = slopes[k], m1 = slopes[k + 1];
    double b = (3 * (p1 - p0) / T - 2 * m0 - m1) / T;
    double a = (m0 + m1 - 2 * (p1 - p0) / T) / (T * T);
    // value(f) = c0 f^3 / 256 + c1 f^2 / 16 + c2 f + c3, f in frames.
    put32(out, toFixed(a * 256));
    put32(out, toFixed(b * 16));
    put32(out, toFixed(m0));
    put32(out, toFixed(p0));
    put32(out, start);
    put32(out, end);
  }
  return out;
}

std::array<std::vector<uint8_t>, 2> makeTrackCurves() {
  std::mt19937 rng(0x1A4D5CA7);
  std::uniform_real_distribution<double> turn(-1.0, 1.0);
  std::vector<double> xs, ys;
  double x = 300, y = 180, heading = 0.08, rate = 0;
  for (int k = 0; k <= kLandSegments; ++k) {
    xs.push_back(x);
    ys.push_back(y);
    // Turns build up and die away over a few segments; the flight never
    // doubles back on itself within one segment.
    rate = 0.55 * rate + 0.45 * 0.16 * turn(rng);
    heading += rate;
    double length = (landKnotTime(k + 1) - landKnotTime(k)) * (0.44 + 0.06 * turn(rng));
    x += -std::sin(2 * M_PI * heading) * length;
    y += std::cos(2 * M_PI * heading) * length;
  }
  std::array<std::vector<uint8_t>, 2> files;
  for (int c = 0; c < 2; ++c) {
    const std::vector<double>& p = c == 0 ? xs : ys;
    std::vector<double> values, slopes;
    for (int k = 0; k <= kLandSegments; ++k) {
      int a = std::max(k - 1, 0), b = std::min(k + 1, kLandSegments);
      values.push_back(p[k] * kCell);
      slopes.push_back((p[b] - p[a]) * kCell / (landKnotTime(b) - landKnotTime(a)));
    }
    files[c] = hermiteCurveFile(values, slopes);
  }
  return files;
}

std::vector<LandPoint> trackPositions(const std::vector<uint8_t>& xFile,
                                      const std::vector<uint8_t>& yFile) {
  formats::PathCurve cx = curveOf(xFile), cy = curveOf(yFile);
  std::vector<LandPoint> out;
  for (int f = 0; f <= kLandPathFrames; ++f) {
    // The last frame is the end of the last segment, which no segment
    // holds: take the moment before it.
    int32_t t = int32_t(uint32_t(f) * 65536u) - (f == kLandPathFrames ? 1 : 0);
    // The effect keeps x * 64 in 32 bits, one cell = 2^22.
    out.push_back(
        {double(formats::evalCurve(cx, t)) / kCell, double(formats::evalCurve(cy, t)) / kCell});
  }
  return out;
}

std::vector<uint8_t> makeHeadingCurve(const std::vector<uint8_t>& xFile,
                                      const std::vector<uint8_t>& yFile) {
  std::vector<LandPoint> track = trackPositions(xFile, yFile);
  // The centre column looks along (-sin a, cos a).
  auto headingAt = [&](int f) {
    int a = std::max(f - 2, 0), b = std::min(f + 2, kLandPathFrames);
    double vx = track[b].x - track[a].x, vy = track[b].y - track[a].y;
    return std::atan2(-vx, vy) / (2 * M_PI);
  };
  std::vector<double> turns(kLandPathFrames + 1);
  double previous = 0;
  for (int f = 0; f <= kLandPathFrames; ++f) {
    double h = headingAt(f);
    if (f > 0) h += std::round(previous - h);  // unwrap
    turns[f] = previous = h;
  }
  std::vector<double> values, slopes;
  for (int k = 0; k <= kLandSegments; ++k) {
    int f = int(std::lround(landKnotTime(k)));
    int a = std::max(f - 8, 0), b = std::min(f + 8, kLandPathFrames);
    values.push_back(turns[f] * kTurn * kHeadingScale);
    slopes.push_back((turns[b] - turns[a]) * kTurn * kHeadingScale / (b - a));
  }
  return hermiteCurveFile(values, slopes);
}

std::vector<uint8_t> makeHeightCurve(const std::vector<LandPoint>& track,
                                     const std::vector<uint8_t>& heights) {
  const int maxOffset = 255 - *std::max_element(heights.begin(), heights.end());
  auto ground = [&](int cx, int cy) {
    return int(heights[size_t(cy & (kLandSide - 1)) * kLandSide + size_t(cx & (kLandSide - 1))]);
  };
  // The highest offset at each frame that keeps the clearance over every
  // cell within a few cells of the camera.
  auto allowedAt = [&](int f, int margin) {
    int cx = int(std::floor(track[f].x)), cy = int(std::floor(track[f].y));
    int top = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) top = std::max(top, ground(cx + dx, cy + dy));
    return std::clamp(128 - kLandClearance - margin - top, 0, maxOffset);
  };
  for (int margin = 0;; margin += 2) {
    std::vector<double> values, slopes;
    for (int k = 0; k <= kLandSegments; ++k) {
      // The lowest allowed over both neighbouring segments: the monotone
      // cubic between two knots then never rises above what either allows.
      int a = int(std::floor(landKnotTime(std::max(k - 1, 0))));
      int b = int(std::ceil(landKnotTime(std::min(k + 1, kLandSegments))));
      int low = maxOffset;
      for (int f = a; f <= std::min(b, kLandPathFrames); ++f)
        low = std::min(low, allowedAt(f, margin));
      values.push_back(low);
    }
    for (int k = 0; k <= kLandSegments; ++k) {
      double before =
          k > 0 ? (values[k] - values[k - 1]) / (landKnotTime(k) - landKnotTime(k - 1)) : 0;
      double after = k < kLandSegments
                         ? (values[k + 1] - values[k]) / (landKnotTime(k + 1) - landKnotTime(k))
                         : 0;
      slopes.push_back(before * after <= 0 ? 0 : 2 / (1 / before + 1 / after));
    }
    for (double& v : values) v *= 65536.0;
    for (double& s : slopes) s *= 65536.0;
    std::vector<uint8_t> file = hermiteCurveFile(values, slopes);
    // Checked with the effect's own evaluation at every frame.
    formats::PathCurve ch = curveOf(file);
    bool clear = true;
    for (int f = 0; f < kLandPathFrames && clear; ++f) {
      int32_t h = int32_t(
          (int64_t(formats::evalCurve(ch, int32_t(uint32_t(f) * 65536u))) + 0x8000) / 65536);
      h = std::clamp(h, 0, maxOffset);
      clear = h <= allowedAt(f, -kLandClearance / 2);
    }
    if (clear || margin > 40) return file;
  }
}

}  // namespace content
