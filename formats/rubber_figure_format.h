// A rubber figure (*.FIG), little-endian 32-bit words unless noted:
//   the counts of spring types p, points n and springs s;
//   p spring types {a, d, b, limit}: force a + b * length, damping d, and
//     the stretch beyond which the spring breaks;
//   n points {x, y, vx, vy}, 16.16 centred screen pixels and per step;
//   s springs {state, a, b, type}: 65536 intact, 0 broken, the two point
//     indices and the type index;
//   the texture width w; when it is 0 the file ends here, otherwise
//   the texture's row count h, n texels {u, v} (16-bit each), the triangle
//   count t, t triangles of three point indices (counter-clockwise on screen
//   is the side drawn), a 768-byte palette the show reads past, and h rows
//   of w texture bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/palette_format.h"

namespace formats {

constexpr uint32_t kFigureHeaderBytes = 12;
constexpr uint32_t kFigureRecordBytes = 16;  // a spring type, a point or a spring
constexpr uint32_t kFigureTexelBytes = 4;
constexpr uint32_t kFigureTriangleBytes = 12;
// More of any of these and the file is damaged.
constexpr uint32_t kFigureMaxCount = 65536;
// The show keeps a 256x256 texture; larger ones are cut off.
constexpr uint32_t kFigureMaxTexture = 256;
constexpr int32_t kFigureSpringIntact = 65536;

struct FigureSpringType {
  int32_t a, d, b, limit;
};
struct FigurePoint {
  int32_t x, y, vx, vy;
};
struct FigureSpring {
  int32_t state;
  uint32_t a, b, type;
};
struct FigureTexel {
  int16_t u, v;
};
using FigureTriangle = std::array<uint32_t, 3>;

struct RubberFigureFile {
  std::vector<FigureSpringType> types;
  std::vector<FigurePoint> points;
  std::vector<FigureSpring> springs;
  uint32_t textureWidth = 0, textureRows = 0;  // no texture when the width is 0
  std::vector<FigureTexel> texels;             // one per point
  std::vector<FigureTriangle> triangles;
  std::vector<uint8_t> palette;  // kPaletteBytes
  std::vector<uint8_t> texture;  // rows of textureWidth bytes
};

// The file's bytes. Throws std::invalid_argument for a figure that does not
// fit the layout (a count beyond the limit, arrays of the wrong length).
std::vector<uint8_t> writeRubberFigure(const RubberFigureFile& figure);

// Reads a whole file and checks it: counts within the limit, every index
// inside the figure, texels inside the texture, nothing missing or left
// over. Empty on success; otherwise what is wrong, and `out` is unusable.
std::string readRubberFigure(const uint8_t* data, size_t size, RubberFigureFile& out);

}  // namespace formats
