// The planet's frame: the star field and the mapped, lit globe, both into
// the linear frame buffer.
#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "mainpart/planet.h"
#include "runtime/cos_table.h"
#include "runtime/fixed_point.h"

namespace mainpart {

namespace {

constexpr int kCentreColumn = 160, kCentreRow = 100;

using runtime::mul30;
// Sums of 2.30 values wrap like the 32-bit registers they live in.
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

int32_t load32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void store32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// Steps of one matrix entry: a column is 7/512 of the radius, a row 1/64.
int32_t columnStep(int32_t m) { return (m >> 6) - (m >> 9); }
int32_t rowStep(int32_t m) { return m >> 6; }

uint32_t magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

}  // namespace

void storePlanetStars(uint8_t* stars, uint8_t* lastOffsets, const std::vector<PlanetStar>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    store32(stars + 12 * i, list[i].x);
    store32(stars + 12 * i + 4, list[i].y);
    store32(stars + 12 * i + 8, list[i].z);
    store32(lastOffsets + 4 * i, kNoStar);
  }
}

void drawPlanetStars(PlanetFrame& f, const PlanetMatrix& g) {
  for (int i = 0; i < kPlanetStars; ++i) {
    uint8_t* last = f.lastOffsets + 4 * i;
    int32_t previous = load32(last);
    if (previous >= 0 && previous < 64000) f.buffer[previous] = 0;
    const uint8_t* s = f.stars + 12 * i;
    int32_t x = load32(s), y = load32(s + 4), z = load32(s + 8);
    int32_t sx = add(add(mul30(x, g[0]), mul30(y, g[3])), mul30(z, g[6]));
    int32_t sy = add(add(mul30(x, g[1]), mul30(y, g[4])), mul30(z, g[7]));
    int32_t sz = add(add(mul30(x, g[2]), mul30(y, g[5])), mul30(z, g[8]));
    int32_t column = (sx >> 20) + (sx >> 23) + kCentreColumn;
    int32_t row = (sy >> 20) + kCentreRow;
    if (sz < 0 && column > 0 && column < 320 && row > 0 && row < 200) {
      int32_t offset = row * 320 + column;
      f.buffer[offset] = uint8_t(224 + i % 16);
      store32(last, offset);
    } else {
      store32(last, kNoStar);
    }
  }
}

namespace {

// Per column step j of a globe row: the running column sums and the depth
// terms, shared by the four quarters.
struct GlobeStep {
  int32_t colX, colY, colZ, colE, dx, dy, dz, de;
};

inline int32_t flip(bool plus, int32_t v) { return plus ? v : int32_t(0u - uint32_t(v)); }

// One quarter's row from the centre out; `out` is the centre column of
// the row, `r*` the row sums with the quarter's sign.
template <bool kPlusX>
void drawQuarterRow(const GlobeStep* steps, int width, const PlanetTables& t, const uint8_t* map,
                    int32_t rX, int32_t rY, int32_t rZ, int32_t rE, uint8_t* out) {
  // Local views: the byte stores below could alias anything reached
  // through a pointer.
  const int32_t* const inv = t.inv.data();
  const int16_t* const asin = t.asin.data();
  const uint8_t* const shade = t.shade.data();
  constexpr uint32_t kInvSize = uint32_t(std::tuple_size_v<decltype(t.inv)>);
  constexpr uint64_t kAsinLast = std::tuple_size_v<decltype(t.asin)> - 1;
  for (int j = 0; j <= width; ++j) {
    const GlobeStep st = steps[j];
    const int32_t X = add(add(flip(kPlusX, st.colX), rX), st.dx);
    const int32_t Y = add(add(flip(kPlusX, st.colY), rY), st.dy);
    const int32_t Z = add(add(flip(kPlusX, st.colZ), rZ), st.dz);
    const int32_t E = add(add(flip(kPlusX, st.colE), rE), st.de);
    // A point of the disc's rim may lie a little outside the unit sphere;
    // the lookups are held to their tables.
    const uint32_t band = magnitude(Y) >> 20;
    const uint64_t invY = band < kInvSize ? uint64_t(inv[band]) : 0;
    const uint64_t k = std::min<uint64_t>((invY * magnitude(X)) >> 30, kAsinLast);
    int lon = asin[k];
    if (Z < 0) lon = (128 - lon) & 255;
    if (X < 0) lon = 255 - lon;
    int lat = (Y >> 24) + 64;
    lat = lat < 0 ? 0 : lat > 127 ? 127 : lat;
    out[kPlusX ? j : -j] = uint8_t(map[lat * 256 + lon] - shade[uint8_t(E >> 24)]);
  }
}

}  // namespace

void drawPlanetGlobe(PlanetFrame& f, const PlanetTables& t, const PlanetMatrix& g,
                     const PlanetMatrix& l) {
  const int32_t cx = columnStep(g[0]), cy = columnStep(g[3]), cz = columnStep(g[6]);
  const int32_t ce = columnStep(l[0]);
  const int32_t rx = rowStep(g[1]), ry = rowStep(g[4]), rz = rowStep(g[7]);
  const int32_t re = rowStep(l[1]);
  std::array<GlobeStep, 256> steps;
  int32_t rowX = 0, rowY = 0, rowZ = 0, rowE = 0;
  for (int i = 0; i < kPlanetRows; ++i) {
    const int width = t.width[size_t(i)];
    int32_t colX = 0, colY = 0, colZ = 0, colE = 0;
    for (int j = 0; j <= width; ++j) {
      const int32_t d = t.depthAt(j, i);
      steps[size_t(j)] = {colX,           colY,           colZ,           colE,
                          mul30(d, g[2]), mul30(d, g[5]), mul30(d, g[8]), mul30(d, l[2])};
      colX = add(colX, cx);
      colY = add(colY, cy);
      colZ = add(colZ, cz);
      colE = add(colE, ce);
    }
    // (-x, -y), (+x, -y), (-x, +y), (+x, +y), each along the row: a sign
    // flips a running sum. Where quarters meet (j = 0 or i = 0) the later
    // one is drawn last, as ever.
    for (int q = 0; q < 4; ++q) {
      const bool plusY = q & 2;
      uint8_t* out = f.buffer + (plusY ? kCentreRow + i : kCentreRow - i) * 320 + kCentreColumn;
      const int32_t rX = flip(plusY, rowX), rY = flip(plusY, rowY), rZ = flip(plusY, rowZ);
      const int32_t rE = flip(plusY, rowE);
      if (q & 1)
        drawQuarterRow<true>(steps.data(), width, t, f.map, rX, rY, rZ, rE, out);
      else
        drawQuarterRow<false>(steps.data(), width, t, f.map, rX, rY, rZ, rE, out);
    }
    rowX = add(rowX, rx);
    rowY = add(rowY, ry);
    rowZ = add(rowZ, rz);
    rowE = add(rowE, re);
  }
}

}  // namespace mainpart
