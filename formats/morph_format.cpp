/*
 * Holds the morph's fixed polygon mesh, unpacks a portrait's points and computes the table of
 * blended colours.
 */
#include "formats/morph_format.h"

#include <cstdlib>

namespace formats {

// Entries past a polygon's count are zero filler, not point 0, so loops must stop at count.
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

void readMeshFile(const uint8_t* file, int32_t* points) {
  for (int i = 0; i < kMorphPoints; ++i) {
    // Pairs start at byte 1, behind the count. A stored 0 becomes -1, which is why the points are
    // signed.
    points[2 * i] = int32_t(file[1 + 2 * i]) - 1;
    points[2 * i + 1] = int32_t(file[2 + 2 * i]) - 1;
  }
}

void buildHalfwayTable(const uint8_t* p, uint8_t* h) {
  h[0] = 0;
  for (int i = 1; i < 256; ++i) {
    // Averaging is symmetric, so each pair is searched once and stored in both halves of the
    // table.
    for (int j = 0; j < i; ++j) {
      int r = (p[i * 3] + p[j * 3]) / 2, g = (p[i * 3 + 1] + p[j * 3 + 1]) / 2,
          b = (p[i * 3 + 2] + p[j * 3 + 2]) / 2;
      // A later entry must be strictly nearer to win: ties keep the lowest.
      int best = 0, bestDistance = 1 << 30;
      for (int k = 0; k < 256; ++k) {
        int d = std::abs(r - p[k * 3]) + std::abs(g - p[k * 3 + 1]) + std::abs(b - p[k * 3 + 2]);
        if (d < bestDistance) {
          bestDistance = d;
          best = k;
        }
      }
      h[j * 256 + i] = uint8_t(best);
      h[i * 256 + j] = uint8_t(best);
    }
    // Set directly, because a search would return a lower index if the palette repeats this
    // colour.
    h[i * 256 + i] = uint8_t(i);
  }
}

}  // namespace formats
