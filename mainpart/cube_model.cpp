// The cube's vertices and its two face lists.
#include "mainpart/cube.h"

namespace mainpart {

using runtime::Face3D;
using runtime::Vec3;

// The index is made of the plane bits: 1 and 2 are the front colours, and adding 4 puts the far
// side behind them. Entry 4 equals entry 0, so a far side with no front face over it stays unseen.
const std::array<uint8_t, 48> kCubePalette = {
    0,  0, 0,  0,  40, 20, 0,  0, 48, 0,  0, 48, 0,  0, 0,  0,  48, 30, 0,  20, 48, 0,  20, 48,
    63, 0, 63, 63, 0,  63, 63, 0, 63, 63, 0, 63, 63, 0, 63, 63, 0,  63, 63, 0,  63, 63, 0,  63,
};

// The order is fixed by the face lists and by pulseCubeModel, which addresses centres as 8 to 13
// and the two rings as 26 to 49 and 50 to 73. Each ring point has exactly one coordinate of 400 or
// -400, the one the pulse moves.
const std::array<Vec3, kCubeVertices> kCubeModel = {{
    // corners
    {400, 400, 400},
    {400, -400, 400},
    {400, -400, -400},
    {400, 400, -400},
    {-400, 400, 400},
    {-400, -400, 400},
    {-400, -400, -400},
    {-400, 400, -400},
    // face centres
    {400, 0, 0},
    {-400, 0, 0},
    {0, 400, 0},
    {0, -400, 0},
    {0, 0, 400},
    {0, 0, -400},
    // edge midpoints
    {400, 0, 400},
    {400, -400, 0},
    {400, 0, -400},
    {400, 400, 0},
    {-400, 0, 400},
    {-400, -400, 0},
    {-400, 0, -400},
    {-400, 400, 0},
    {0, 400, 400},
    {0, -400, 400},
    {0, -400, -400},
    {0, 400, -400},
    // four points on each face
    {400, 150, 150},
    {400, -150, 150},
    {400, -150, -150},
    {400, 150, -150},
    {-400, 150, 150},
    {-400, -150, 150},
    {-400, -150, -150},
    {-400, 150, -150},
    {150, 400, 150},
    {-150, 400, 150},
    {-150, 400, -150},
    {150, 400, -150},
    {150, -400, 150},
    {-150, -400, 150},
    {-150, -400, -150},
    {150, -400, -150},
    {150, 150, 400},
    {-150, 150, 400},
    {-150, -150, 400},
    {150, -150, 400},
    {150, 150, -400},
    {-150, 150, -400},
    {-150, -150, -400},
    {150, -150, -400},
    // four points 200 from each face centre
    {400, 0, 200},
    {400, -200, 0},
    {400, 0, -200},
    {400, 200, 0},
    {-400, 0, 200},
    {-400, -200, 0},
    {-400, 0, -200},
    {-400, 200, 0},
    {0, 200, 400},
    {200, 0, 400},
    {0, -200, 400},
    {-200, 0, 400},
    {0, -400, 200},
    {200, -400, 0},
    {0, -400, -200},
    {-200, -400, 0},
    {0, -200, -400},
    {200, 0, -400},
    {0, 200, -400},
    {-200, 0, -400},
    {0, 400, -200},
    {200, 400, 0},
    {0, 400, 200},
    {-200, 400, 0},
}};

namespace {

struct CubeFace {
  int32_t centre;
  std::array<int32_t, 8> outer;  // corner and edge midpoint alternating
  std::array<int32_t, 8> inner;
};

// Seen from outside, all six run the same way round, which the visibility marks and the culling
// depend on. inner[j] lies opposite outer[j]: on the first face point 26 faces corner 0, and point
// 50 faces edge midpoint 14.
const std::array<CubeFace, 6> kCubeFaces = {{
    {8, {0, 14, 1, 15, 2, 16, 3, 17}, {26, 50, 27, 51, 28, 52, 29, 53}},
    {9, {7, 20, 6, 19, 5, 18, 4, 21}, {33, 56, 32, 55, 31, 54, 30, 57}},
    {12, {1, 14, 0, 22, 4, 18, 5, 23}, {45, 59, 42, 58, 43, 61, 44, 60}},
    {11, {2, 15, 1, 23, 5, 19, 6, 24}, {41, 63, 38, 62, 39, 65, 40, 64}},
    {13, {3, 16, 2, 24, 6, 20, 7, 25}, {46, 67, 49, 66, 48, 69, 47, 68}},
    {10, {0, 17, 3, 25, 7, 21, 4, 22}, {34, 71, 37, 70, 36, 73, 35, 72}},
}};

// Counts up from the new face's own vertexCount, which has to start at 0.
Face3D face(uint8_t colour, std::initializer_list<int32_t> vertices) {
  Face3D f;
  f.colour = colour;
  for (int32_t v : vertices) f.vertices[f.vertexCount++] = v;
  return f;
}

}  // namespace

// Eight triangles for each of six faces fill the 48 places. The modulo closes the ring: for k = 3,
// r(8) is r(0).
std::array<Face3D, kCubePyramidFaces> pyramidCubeFaces() {
  std::array<Face3D, kCubePyramidFaces> faces;
  int n = 0;
  for (const CubeFace& c : kCubeFaces) {
    auto r = [&c](int i) { return c.outer[i % 8]; };
    for (int k = 0; k < 4; ++k) {
      faces[n++] = face(1, {r(2 * k), r(2 * k + 1), c.centre});
      faces[n++] = face(2, {r(2 * k + 1), r(2 * k + 2), c.centre});
    }
  }
  return faces;
}

// Each step adds a triangle and then a quadrilateral, so quadrilaterals have the odd indices;
// cubeHookStep relies on this when it tests face 1.
std::array<Face3D, kCubeFinerFaces> finerCubeFaces() {
  std::array<Face3D, kCubeFinerFaces> faces;
  int n = 0;
  for (const CubeFace& c : kCubeFaces) {
    auto r = [&c](int i) { return c.outer[i % 8]; };
    auto s = [&c](int i) { return c.inner[i % 8]; };
    for (int j = 0; j < 8; ++j) {
      uint8_t triangle = j % 2 == 0 ? 1 : 2;
      // The colours are swapped against the triangle, so neighbours differ both round the ring and
      // across it.
      uint8_t quad = j % 2 == 0 ? 2 : 1;
      faces[n++] = face(triangle, {s(j), s(j + 1), c.centre});
      // Vertex order matters beyond the winding: cut to three, the face keeps r(j), r(j + 1) and
      // s(j + 1), and the triangle beside s(j) becomes the gap.
      faces[n++] = face(quad, {r(j), r(j + 1), s(j + 1), s(j)});
    }
  }
  return faces;
}

}  // namespace mainpart
