// The planet's frame: the star field and the mapped, lit globe, both into
// the linear frame buffer.
#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "mainpart/planet.h"
#include "runtime/cos_table.h"
#include "runtime/fixed_point.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// terms, shared by the four quarters, each in an array of its own so that
// four steps load as one vector.
struct GlobeSteps {
  alignas(16) std::array<int32_t, 256> colX, colY, colZ, colE, dx, dy, dz, de;
};

inline int32_t flip(bool plus, int32_t v) { return plus ? v : int32_t(0u - uint32_t(v)); }

constexpr uint32_t kInvSize = uint32_t(std::tuple_size_v<decltype(PlanetTables::inv)>);
constexpr size_t kAsinSize = std::tuple_size_v<decltype(PlanetTables::asin)>;

// Local views of the lookups: the byte stores of a row could alias
// anything reached through a pointer.
struct GlobeLookups {
  const int32_t* inv;
  const int16_t* asin;
  const uint8_t* shade;
  const uint8_t* map;
};

// The arcsine entry of a point, held to the tables: a point of the disc's
// rim may lie a little outside the unit sphere.
inline uint64_t asinEntry(const GlobeLookups& t, uint32_t band, uint32_t magX) {
  const uint64_t invY = band < kInvSize ? uint64_t(t.inv[band]) : 0;
  return std::min<uint64_t>((invY * magX) >> 30, kAsinSize - 1);
}

inline uint8_t globePixel(const GlobeLookups& t, int32_t X, int32_t Y, int32_t Z, int32_t E) {
  int lon = t.asin[asinEntry(t, magnitude(Y) >> 20, magnitude(X))];
  if (Z < 0) lon = (128 - lon) & 255;
  if (X < 0) lon = 255 - lon;
  int lat = (Y >> 24) + 64;
  lat = lat < 0 ? 0 : lat > 127 ? 127 : lat;
  return uint8_t(t.map[lat * 256 + lon] - t.shade[uint8_t(E >> 24)]);
}

// Steps j0 ... width of one quarter's row from the centre out; `out` is the
// centre column of the row, `r*` the row sums with the quarter's sign.
template <bool kPlusX>
void quarterRowPortable(const GlobeSteps& st, int j0, int width, const GlobeLookups& t, int32_t rX,
                        int32_t rY, int32_t rZ, int32_t rE, uint8_t* out) {
  for (int j = j0; j <= width; ++j) {
    const size_t n = size_t(j);
    out[kPlusX ? j : -j] = globePixel(t, add(add(flip(kPlusX, st.colX[n]), rX), st.dx[n]),
                                      add(add(flip(kPlusX, st.colY[n]), rY), st.dy[n]),
                                      add(add(flip(kPlusX, st.colZ[n]), rZ), st.dz[n]),
                                      add(add(flip(kPlusX, st.colE[n]), rE), st.de[n]));
  }
}

#if defined(__SSE2__)

// The sums, magnitudes, signs, latitudes and light terms of four steps at
// a time; the table lookups one point after another.
template <bool kPlusX>
void quarterRowSse2(const GlobeSteps& st, int width, const GlobeLookups& t,
                    const int16_t* longitude, int32_t rX, int32_t rY, int32_t rZ, int32_t rE,
                    uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i vrX = _mm_set1_epi32(rX), vrY = _mm_set1_epi32(rY);
  const __m128i vrZ = _mm_set1_epi32(rZ), vrE = _mm_set1_epi32(rE);
  const __m128i equator = _mm_set1_epi32(64), lastLat = _mm_set1_epi16(127);
  auto sum = [&](const std::array<int32_t, 256>& col, const std::array<int32_t, 256>& depth,
                 __m128i row, int j) {
    __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(col.data() + j));
    if (!kPlusX) c = _mm_sub_epi32(zero, c);
    const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(depth.data() + j));
    return _mm_add_epi32(_mm_add_epi32(c, row), d);
  };
  auto magnitude4 = [](__m128i v) {
    const __m128i sign = _mm_srai_epi32(v, 31);
    return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
  };
  alignas(16) uint32_t band[4], magX[4], side[4], shadeAt[4];
  alignas(16) int16_t lat[8];
  int j = 0;
  for (; j + 3 <= width; j += 4) {
    const __m128i X = sum(st.colX, st.dx, vrX, j), Y = sum(st.colY, st.dy, vrY, j);
    const __m128i Z = sum(st.colZ, st.dz, vrZ, j), E = sum(st.colE, st.de, vrE, j);
    _mm_store_si128(reinterpret_cast<__m128i*>(band), _mm_srli_epi32(magnitude4(Y), 20));
    _mm_store_si128(reinterpret_cast<__m128i*>(magX), magnitude4(X));
    _mm_store_si128(reinterpret_cast<__m128i*>(side),
                    _mm_or_si128(_mm_srli_epi32(Z, 31), _mm_slli_epi32(_mm_srli_epi32(X, 31), 1)));
    _mm_store_si128(reinterpret_cast<__m128i*>(shadeAt), _mm_srli_epi32(E, 24));
    __m128i l = _mm_add_epi32(_mm_srai_epi32(Y, 24), equator);
    l = _mm_packs_epi32(l, l);
    l = _mm_min_epi16(_mm_max_epi16(l, zero), lastLat);
    _mm_store_si128(reinterpret_cast<__m128i*>(lat), l);
    for (int n = 0; n < 4; ++n) {
      const int lon = longitude[side[n] * kAsinSize + asinEntry(t, band[n], magX[n])];
      out[kPlusX ? j + n : -(j + n)] = uint8_t(t.map[lat[n] * 256 + lon] - t.shade[shadeAt[n]]);
    }
  }
  quarterRowPortable<kPlusX>(st, j, width, t, rX, rY, rZ, rE, out);
}

#endif

}  // namespace

void drawPlanetGlobe(PlanetFrame& f, const PlanetTables& t, const PlanetMatrix& g,
                     const PlanetMatrix& l, GlobeCode code) {
  const int32_t cx = columnStep(g[0]), cy = columnStep(g[3]), cz = columnStep(g[6]);
  const int32_t ce = columnStep(l[0]);
  const int32_t rx = rowStep(g[1]), ry = rowStep(g[4]), rz = rowStep(g[7]);
  const int32_t re = rowStep(l[1]);
  const GlobeLookups lookups{t.inv.data(), t.asin.data(), t.shade.data(), f.map};
  GlobeSteps steps;
  int32_t rowX = 0, rowY = 0, rowZ = 0, rowE = 0;
  for (int i = 0; i < kPlanetRows; ++i) {
    const int width = t.width[size_t(i)];
    int32_t colX = 0, colY = 0, colZ = 0, colE = 0;
    for (int j = 0; j <= width; ++j) {
      const size_t n = size_t(j);
      const int32_t d = t.depthAt(j, i);
      steps.colX[n] = colX;
      steps.colY[n] = colY;
      steps.colZ[n] = colZ;
      steps.colE[n] = colE;
      steps.dx[n] = mul30(d, g[2]);
      steps.dy[n] = mul30(d, g[5]);
      steps.dz[n] = mul30(d, g[8]);
      steps.de[n] = mul30(d, l[2]);
      colX = add(colX, cx);
      colY = add(colY, cy);
      colZ = add(colZ, cz);
      colE = add(colE, ce);
    }
    // (-x, -y), (+x, -y), (-x, +y), (+x, +y), each along the row: a sign
    // flips a running sum. Where quarters meet (j = 0 or i = 0) the later
    // one is drawn last, as ever.
    for (int q = 0; q < 4; ++q) {
      const bool plusX = q & 1, plusY = q & 2;
      uint8_t* out = f.buffer + (plusY ? kCentreRow + i : kCentreRow - i) * 320 + kCentreColumn;
      const int32_t rX = flip(plusY, rowX), rY = flip(plusY, rowY), rZ = flip(plusY, rowZ);
      const int32_t rE = flip(plusY, rowE);
#if defined(__SSE2__)
      if (code == GlobeCode::kSse2) {
        if (plusX)
          quarterRowSse2<true>(steps, width, lookups, t.longitude.data(), rX, rY, rZ, rE, out);
        else
          quarterRowSse2<false>(steps, width, lookups, t.longitude.data(), rX, rY, rZ, rE, out);
        continue;
      }
#endif
      if (plusX)
        quarterRowPortable<true>(steps, 0, width, lookups, rX, rY, rZ, rE, out);
      else
        quarterRowPortable<false>(steps, 0, width, lookups, rX, rY, rZ, rE, out);
    }
    rowX = add(rowX, rx);
    rowY = add(rowY, ry);
    rowZ = add(rowZ, rz);
    rowE = add(rowE, re);
  }
}

}  // namespace mainpart
