// The morph's colour tables and mesh arithmetic.
#include <cstdlib>

#include "mainpart/morph.h"

namespace mainpart {

const std::array<MorphPolygon, kMorphPolygons> kMorphMesh{{
    {7, {0, 31, 25, 17, 5, 6, 4}},
    {7, {1, 4, 6, 7, 20, 28, 34}},
    {13, {6, 5, 17, 25, 31, 32, 29, 37, 23, 18, 12, 10, 8}},
    {13, {6, 9, 11, 15, 19, 24, 38, 30, 33, 34, 28, 20, 7}},
    {9, {6, 8, 10, 13, 16, 39, 14, 11, 9}},
    {9, {10, 12, 18, 23, 37, 26, 21, 16, 13}},
    {9, {11, 14, 39, 22, 27, 38, 24, 19, 15}},
    {7, {39, 16, 21, 26, 35, 27, 22}},
    {8, {2, 36, 35, 26, 37, 29, 32, 31}},
    {8, {30, 38, 27, 35, 36, 3, 34, 33}},
}};

void buildHalfwayTable(const uint8_t* p, uint8_t* h) {
  h[0] = 0;
  for (int i = 1; i < 256; ++i) {
    for (int j = 0; j < i; ++j) {
      int r = (p[i * 3] + p[j * 3]) / 2, g = (p[i * 3 + 1] + p[j * 3 + 1]) / 2,
          b = (p[i * 3 + 2] + p[j * 3 + 2]) / 2;
      int best = 0, bestDistance = 1 << 30;
      for (int k = 0; k < 256; ++k) {
        int d = std::abs(r - p[k * 3]) + std::abs(g - p[k * 3 + 1]) + std::abs(b - p[k * 3 + 2]);
        if (d < bestDistance) bestDistance = d, best = k;
      }
      h[j * 256 + i] = uint8_t(best);
      h[i * 256 + j] = uint8_t(best);
    }
    h[i * 256 + i] = uint8_t(i);
  }
}

namespace {

void towardSecond(const uint8_t* h, const uint8_t* s, uint8_t* d) {
  for (uint32_t x = 0; x < 65536; ++x) d[x] = h[s[x] * 256 + (x & 255)];
}
void between(const uint8_t* h, const uint8_t* s1, const uint8_t* s2, uint8_t* d) {
  for (uint32_t x = 0; x < 65536; ++x) d[x] = h[s1[x] * 256 + s2[x]];
}

}  // namespace

void deriveBlendTables(const std::array<uint8_t*, 16>& t) {
  const uint8_t* h = t[15];
  towardSecond(h, t[15], t[7]);
  between(h, t[15], t[7], t[11]);
  between(h, t[11], t[7], t[9]);
  between(h, t[15], t[11], t[13]);
  towardSecond(h, t[7], t[3]);
  towardSecond(h, t[3], t[1]);
  between(h, t[7], t[3], t[5]);
  towardSecond(h, t[1], t[0]);
  between(h, t[3], t[1], t[2]);
  between(h, t[5], t[3], t[4]);
  between(h, t[7], t[5], t[6]);
  between(h, t[9], t[7], t[8]);
  between(h, t[11], t[9], t[10]);
  between(h, t[13], t[11], t[12]);
  between(h, t[15], t[13], t[14]);
}

void readMesh(const uint8_t* file, int32_t* points) {
  for (int i = 0; i < kMorphPoints; ++i) {
    points[2 * i] = int32_t(file[1 + 2 * i]) - 1;
    points[2 * i + 1] = int32_t(file[2 + 2 * i]) - 1;
  }
}

void inBetweenMesh(const int32_t* a, const int32_t* b, int p, int32_t* out) {
  for (int i = 0; i < 2 * kMorphPoints; ++i) out[i] = (a[i] * (31 - p) + b[i] * (p + 2)) / 33;
}

}  // namespace mainpart
