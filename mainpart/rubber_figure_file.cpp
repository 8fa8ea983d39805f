// A figure file (*.FIG): three counts (spring types, points, springs), their
// records, then, when the texture width is not 0, the row count, the
// texels, the triangle list, a palette that is not used and the texture
// rows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "mainpart/rubber.h"

namespace mainpart {

namespace {

// Beyond these a figure file is damaged: it is left out rather than read.
constexpr uint32_t kMaxCount = 65536;
constexpr uint32_t kMaxTexture = 256;
constexpr uint32_t kPaletteBytes = 768;
// A texture row is read in pieces of at most this much, so that a damaged
// width never asks for more memory than a piece.
constexpr uint32_t kRowPiece = 65536;

}  // namespace

void readRubberFigure(const RubberFigureSource& source, RubberFigure& f) {
  auto readI32 = [&] {
    uint8_t b[4] = {};
    source.read(b, 4);
    int32_t v = 0;
    std::memcpy(&v, b, 4);
    return v;
  };
  auto allocate = [&](uint32_t bytes) { return source.allocate(bytes); };
  auto read = [&](void* dest, uint32_t bytes) {
    return source.read(static_cast<uint8_t*>(dest), bytes);
  };

  uint32_t p = uint32_t(readI32()), n = uint32_t(readI32()), s = uint32_t(readI32());
  if (p > kMaxCount || n > kMaxCount || s > kMaxCount) return;  // a damaged header
  f.types = reinterpret_cast<RubberSpringType*>(allocate(16 * p + 16));
  read(f.types, 16 * p);
  f.points = reinterpret_cast<RubberPoint*>(allocate(16 * n + 16));
  read(f.points, 16 * n);
  f.springs = reinterpret_cast<RubberSpring*>(allocate(16 * s + 16));
  read(f.springs, 16 * s);
  f.p = p;
  f.n = n;
  f.s = s;
  // A spring whose ends or type lie outside the figure never acts.
  for (uint32_t i = 0; i < s; ++i) {
    RubberSpring& sp = f.springs[i];
    if (sp.a >= n || sp.b >= n || sp.type >= p) sp.state = 0;
  }
  uint32_t w = uint32_t(readI32());
  if (w == 0) return;
  uint32_t rows = uint32_t(readI32());
  f.texels = reinterpret_cast<RubberTexel*>(allocate(4 * n + 4));
  read(f.texels, 4 * n);
  for (uint32_t i = 0; i < n; ++i) {
    f.texels[i].u = int16_t(std::clamp<int>(f.texels[i].u, 0, 255));
    f.texels[i].v = int16_t(std::clamp<int>(f.texels[i].v, 0, 255));
  }
  uint32_t t = uint32_t(readI32());
  if (t > kMaxCount) t = 0;
  uint32_t* tris = reinterpret_cast<uint32_t*>(allocate(12 * t + 12));
  read(tris, 12 * t);
  // The list ends at the first triangle with a corner outside the figure.
  uint32_t good = 0;
  while (good < t && tris[3 * good] < n && tris[3 * good + 1] < n && tris[3 * good + 2] < n) ++good;
  f.triangles = tris;
  f.t = good;
  uint8_t unused[kPaletteBytes];
  read(unused, kPaletteBytes);
  uint8_t* texture = allocate(65536);
  // Rows beyond 256 bytes or 256 rows do not fit the window: cut off. The
  // rows end with the file.
  std::vector<uint8_t> piece(std::min(w, kRowPiece));
  for (uint32_t r = 0; r < rows; ++r) {
    uint32_t got = 0;
    for (uint32_t done = 0; done < w;) {
      const uint32_t want = std::min(w - done, kRowPiece);
      const uint32_t gotHere = read(piece.data(), want);
      if (done == 0 && gotHere > 0 && r < kMaxTexture)
        std::memcpy(texture + r * 256, piece.data(), std::min(w, kMaxTexture));
      got += gotHere;
      done += want;
      if (gotHere < want) break;
    }
    if (got == 0) break;
  }
  f.texture = texture;
}

}  // namespace mainpart
