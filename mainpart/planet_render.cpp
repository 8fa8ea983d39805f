// The planet's frame: the star field and the mapped, lit globe, both into
// the linear frame buffer.
#include <cstring>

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

void drawPlanetGlobe(PlanetFrame& f, const PlanetTables& t, const PlanetMatrix& g,
                     const PlanetMatrix& l) {
  const int32_t cx = columnStep(g[0]), cy = columnStep(g[3]), cz = columnStep(g[6]);
  const int32_t ce = columnStep(l[0]);
  const int32_t rx = rowStep(g[1]), ry = rowStep(g[4]), rz = rowStep(g[7]);
  const int32_t re = rowStep(l[1]);
  int32_t rowX = 0, rowY = 0, rowZ = 0, rowE = 0;
  for (int i = 0; i < kPlanetRows; ++i) {
    int32_t colX = 0, colY = 0, colZ = 0, colE = 0;
    for (int j = 0; j <= t.width[size_t(i)]; ++j) {
      int32_t d = t.depthAt(j, i);
      int32_t dx = mul30(d, g[2]), dy = mul30(d, g[5]), dz = mul30(d, g[8]);
      int32_t de = mul30(d, l[2]);
      // (-x, -y), (+x, -y), (-x, +y), (+x, +y): a sign flips a running sum.
      for (int q = 0; q < 4; ++q) {
        bool plusX = q & 1, plusY = q & 2;
        auto part = [plusX, plusY](int32_t col, int32_t row, int32_t depth) {
          int32_t c = plusX ? col : int32_t(0u - uint32_t(col));
          int32_t r = plusY ? row : int32_t(0u - uint32_t(row));
          return add(add(c, r), depth);
        };
        int32_t X = part(colX, rowX, dx), Y = part(colY, rowY, dy), Z = part(colZ, rowZ, dz);
        int32_t E = part(colE, rowE, de);
        // A point of the disc's rim may lie a little outside the unit
        // sphere; the lookups are held to their tables.
        uint32_t band = magnitude(Y) >> 20;
        uint64_t inv = band < t.inv.size() ? uint64_t(t.inv[band]) : 0;
        uint64_t k = (inv * magnitude(X)) >> 30;
        if (k >= t.asin.size()) k = t.asin.size() - 1;
        int lon = t.asin[size_t(k)];
        if (Z < 0) lon = (128 - lon) & 255;
        if (X < 0) lon = 255 - lon;
        int lat = (Y >> 24) + 64;
        lat = lat < 0 ? 0 : lat > 127 ? 127 : lat;
        uint8_t texel = f.map[lat * 256 + lon];
        uint8_t shade = t.shade[uint8_t(E >> 24)];
        int column = plusX ? kCentreColumn + j : kCentreColumn - j;
        int row = plusY ? kCentreRow + i : kCentreRow - i;
        f.buffer[row * 320 + column] = uint8_t(texel - shade);
      }
      colX = add(colX, cx);
      colY = add(colY, cy);
      colZ = add(colZ, cz);
      colE = add(colE, ce);
    }
    rowX = add(rowX, rx);
    rowY = add(rowY, ry);
    rowZ = add(rowZ, rz);
    rowE = add(rowE, re);
  }
}

}  // namespace mainpart
