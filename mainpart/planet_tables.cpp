// The planet's fixed tables, its rotation matrices, its motion and the
// star directions.
#include <cmath>

#include "mainpart/planet.h"
#include "runtime/cos_table.h"
#include "runtime/fixed_point.h"

namespace mainpart {

namespace {

// The arcsine steps: asin(i / 512) in 1/256 turn is the number of these
// that are at most i.
constexpr std::array<int16_t, 64> kAsinThresholds = {
    7,   19,  32,  45,  57,  70,  82,  95,  107, 119, 131, 144, 156, 168, 180, 191,
    203, 214, 226, 237, 248, 259, 270, 281, 291, 301, 312, 321, 331, 341, 350, 359,
    368, 377, 385, 393, 401, 409, 417, 424, 431, 437, 444, 450, 456, 462, 467, 472,
    477, 481, 485, 489, 493, 496, 499, 502, 504, 506, 508, 510, 511, 512, 512, 512};

using runtime::cosOf;
using runtime::minusSinOf;
using runtime::mul30;

}  // namespace

PlanetTables makePlanetTables() {
  PlanetTables t;
  for (int i = 0; i < kPlanetRows; ++i) {
    double y = i / 64.0;
    // Half the disc's width at row i, in columns of 7/512 of the radius: row 0 gives 73.14, stored
    // as 73, and row 63 gives 12.88, stored as 13.
    t.width[size_t(i)] = uint8_t(std::lround(512.0 / 7.0 * std::sqrt(1 - y * y)));
  }
  t.depth.assign(size_t(kPlanetDepthCols) * kPlanetRows, 0);
  for (int j = 0; j < kPlanetDepthCols; ++j) {
    for (int i = 0; i < kPlanetRows; ++i) {
      double x = 7.0 * j / 512.0, y = i / 64.0, r = 1 - x * x - y * y;
      // Points outside the unit sphere keep the 0 from the assign above, so no root of a negative
      // number is taken.
      if (r >= 0)
        t.depth[size_t(j) * kPlanetRows + size_t(i)] =
            int32_t(std::llround(1073741824.0 * std::sqrt(r)));
    }
  }
  for (int i = 0; i < 1024; ++i) {
    double c = i / 1024.0;
    // The loop has to stop at 1023, where the result is 11588: c = 1 would divide by zero.
    t.inv[size_t(i)] = int32_t(std::lround(512.0 / std::sqrt(1 - c * c)));
  }
  for (size_t i = 0; i < t.asin.size(); ++i) {
    int16_t n = 0;
    for (int16_t threshold : kAsinThresholds) n = int16_t(n + (threshold <= int(i)));
    t.asin[i] = n;
  }
  const size_t entries = t.asin.size();
  for (size_t side = 0; side < 4; ++side)
    for (size_t k = 0; k < entries; ++k) {
      int v = t.asin[k];
      // Bit 0 of side stands for Z < 0 and bit 1 for X < 0, applied in that order: v = 10 becomes
      // 118, 245 or, with both bits, 137.
      if (side & 1) v = (128 - v) & 255;
      if (side & 2) v = 255 - v;
      t.longitude[side * entries + k] = int16_t(v);
    }
  for (int b = 0; b < 256; ++b) {
    int s = int8_t(uint8_t(b));
    int v = 7 - s;
    t.shade[size_t(b)] = uint8_t(v < 0 ? 0 : v > 15 ? 15 : v);
  }
  return t;
}

PlanetMatrix planetMatrix(const runtime::CosTable& cos, uint32_t a, uint32_t b, uint32_t c) {
  int32_t ca = cosOf(cos, a), na = minusSinOf(cos, a);
  int32_t cb = cosOf(cos, b), nb = minusSinOf(cos, b);
  int32_t cc = cosOf(cos, c), nc = minusSinOf(cos, c);
  PlanetMatrix m;
  int32_t u = mul30(nb, na);
  m[0] = mul30(cb, cc) - mul30(u, nc);
  m[1] = mul30(cb, nc) + mul30(u, cc);
  m[2] = -mul30(nb, ca);
  m[3] = -mul30(ca, nc);
  m[4] = mul30(ca, cc);
  // This entry depends on angle a alone, so a by itself decides which map row lies at the disc's
  // centre.
  m[5] = na;
  int32_t v = mul30(cb, na);
  m[6] = mul30(nb, cc) + mul30(v, nc);
  m[7] = mul30(nb, nc) - mul30(v, cc);
  m[8] = mul30(cb, ca);
  return m;
}

void advancePlanet(const runtime::CosTable& cos, PlanetMotion& s, uint32_t n) {
  for (uint32_t k = 0; k < n; ++k) {
    s.w += 16;
    s.gb += 48;
    s.lb += 78;
    s.gc += 4;
    s.ga += 8;
    // The product needs 64 bits. The light swings up to 4278 angle units either side of ga: at w =
    // 16384 the cosine is -1 and la is ga - 4278.
    s.la = s.ga + uint32_t(int32_t((int64_t(cosOf(cos, s.w + 0x4000)) * 4278) >> 30));
    s.lc = s.gc;
  }
}

std::vector<PlanetStar> makePlanetStars(const runtime::CosTable& cos, runtime::Random& rng) {
  // Setting the whole state makes each call return the same stars, whatever the caller's generator
  // held before. That earlier state is lost.
  rng.s0 = 0x77856FC0u;
  rng.s1 = 0x9A8F7B87u;
  rng.s2 = 0xA8E34878u;
  std::vector<PlanetStar> stars(kPlanetStars);
  for (PlanetStar& s : stars) {
    uint32_t alpha = rng.random() % 65536;
    uint32_t beta = rng.random() % 65536;
    s.x = mul30(cosOf(cos, beta), minusSinOf(cos, alpha)) / 4;
    s.y = minusSinOf(cos, beta) / 4;
    s.z = mul30(cosOf(cos, beta), cosOf(cos, alpha)) / 4;
  }
  return stars;
}

}  // namespace mainpart
