// The real-time morph's data as its generator writes it and the main part
// reads it: the mesh polygons, the 81-byte mesh files (FOTOn.NET), the
// half-way table (FOTOS.XPL) that the set-up computes itself when the file
// is missing, and the pictures' sizes.
#pragma once

#include <array>
#include <cstdint>

namespace formats {

constexpr int kMorphPoints = 40;
constexpr uint32_t kMorphMeshFileBytes = 1 + 2 * kMorphPoints;
constexpr int kMorphPolygons = 10;
constexpr uint32_t kHalfwayTableBytes = 65536;

// The pictures, chunky, row by row: eight portraits (FOTOn.PIX), their name
// panels (NAMEn.PIX) and the interlude shown while the morph gets ready
// (CHAOS4C2.PIX, two screens high).
constexpr int kMorphPortraits = 8;
constexpr int kMorphPortraitWidth = 232, kMorphPortraitHeight = 200;
constexpr uint32_t kMorphPortraitBytes = uint32_t(kMorphPortraitWidth * kMorphPortraitHeight);
constexpr int kMorphNameWidth = 88, kMorphNameHeight = 200;
constexpr uint32_t kMorphNameBytes = uint32_t(kMorphNameWidth * kMorphNameHeight);
constexpr int kMorphInterludeWidth = 320, kMorphInterludeHeight = 400;
constexpr uint32_t kMorphInterludeBytes = uint32_t(kMorphInterludeWidth * kMorphInterludeHeight);

// The mesh's fixed polygons over the 40 points, shared by every portrait: a
// vertex count and the point indices in drawing order. The generator places
// the points so that each runs counter-clockwise as displayed.
struct MorphPolygon {
  int count;
  std::array<int, 13> points;
};
extern const std::array<MorphPolygon, kMorphPolygons> kMorphMesh;

// A mesh file's 40 points as (x, y) pairs: byte 0 holds the count, which
// the reader does not use (it always takes 40); each coordinate is stored
// plus 1.
void readMeshFile(const uint8_t* file81, int32_t* points80);

// The half-way table of a 768-byte palette: entry i*256+j is the nearest
// entry (sum of component distances, lowest index on ties) to the average
// of colours i and j; the diagonal is i itself.
void buildHalfwayTable(const uint8_t* palette, uint8_t* halfway);

}  // namespace formats
