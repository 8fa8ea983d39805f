// Reads a figure file (its layout is in formats/rubber_figure_format.h) the
// way the effect always has: in order from its source, forgiving what a
// damaged file gets wrong, into memory the effect allocates.
#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/rubber_figure_format.h"
#include "mainpart/rubber.h"

namespace mainpart {

namespace {

using formats::kFigureMaxCount;
using formats::kFigureMaxTexture;
using formats::kFigureRecordBytes;
using formats::kFigureTexelBytes;
using formats::kFigureTriangleBytes;
using formats::kPaletteBytes;
// A texture row is read in pieces of at most this much, so that a damaged
// width never asks for more memory than a piece.
constexpr uint32_t kRowPiece = 65536;

// The records are read straight into the effect's arrays.
static_assert(sizeof(RubberSpringType) == kFigureRecordBytes);
static_assert(sizeof(RubberPoint) == kFigureRecordBytes);
static_assert(sizeof(RubberSpring) == kFigureRecordBytes);
static_assert(sizeof(RubberTexel) == kFigureTexelBytes);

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
  if (p > kFigureMaxCount || n > kFigureMaxCount || s > kFigureMaxCount)
    return;  // a damaged header
  f.types = reinterpret_cast<RubberSpringType*>(allocate(kFigureRecordBytes * (p + 1)));
  read(f.types, kFigureRecordBytes * p);
  f.points = reinterpret_cast<RubberPoint*>(allocate(kFigureRecordBytes * (n + 1)));
  read(f.points, kFigureRecordBytes * n);
  f.springs = reinterpret_cast<RubberSpring*>(allocate(kFigureRecordBytes * (s + 1)));
  read(f.springs, kFigureRecordBytes * s);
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
  f.texels = reinterpret_cast<RubberTexel*>(allocate(kFigureTexelBytes * (n + 1)));
  read(f.texels, kFigureTexelBytes * n);
  for (uint32_t i = 0; i < n; ++i) {
    f.texels[i].u = int16_t(std::clamp<int>(f.texels[i].u, 0, 255));
    f.texels[i].v = int16_t(std::clamp<int>(f.texels[i].v, 0, 255));
  }
  uint32_t t = uint32_t(readI32());
  if (t > kFigureMaxCount) t = 0;
  uint32_t* tris = reinterpret_cast<uint32_t*>(allocate(kFigureTriangleBytes * (t + 1)));
  read(tris, kFigureTriangleBytes * t);
  // The list ends at the first triangle with a corner outside the figure.
  uint32_t good = 0;
  while (good < t && tris[3 * good] < n && tris[3 * good + 1] < n && tris[3 * good + 2] < n) ++good;
  f.triangles = tris;
  f.t = good;
  uint8_t unused[kPaletteBytes];
  read(unused, kPaletteBytes);
  uint8_t* texture = allocate(kFigureMaxTexture * kFigureMaxTexture);
  // Rows beyond 256 bytes or 256 rows do not fit the window: cut off. The
  // rows end with the file.
  std::vector<uint8_t> piece(std::min(w, kRowPiece));
  for (uint32_t r = 0; r < rows; ++r) {
    uint32_t got = 0;
    for (uint32_t done = 0; done < w;) {
      const uint32_t want = std::min(w - done, kRowPiece);
      const uint32_t gotHere = read(piece.data(), want);
      if (done == 0 && gotHere > 0 && r < kFigureMaxTexture)
        std::memcpy(texture + r * kFigureMaxTexture, piece.data(), std::min(w, kFigureMaxTexture));
      got += gotHere;
      done += want;
      if (gotHere < want) break;
    }
    if (got == 0) break;
  }
  f.texture = texture;
}

}  // namespace mainpart
