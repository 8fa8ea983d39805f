/*
 * Writes a rubber figure to bytes and reads it back with every count, index and length checked.
 * Both directions follow the same field order, so a change to one needs the same change in the
 * other. The reader moves a Cursor through the bytes, asking for room once per block and then
 * taking the block's fields unchecked. A texture width of 0 ends the file early in both.
 */
#include "formats/rubber_figure_format.h"

#include <cstring>
#include <stdexcept>

#include "formats/bytes.h"

namespace formats {
namespace {

// Goes through uint16_t so that a negative value keeps its bit pattern: -2 becomes the bytes FE
// FF.
void put16(std::vector<uint8_t>& out, int16_t v) {
  out.push_back(uint8_t(uint16_t(v)));
  out.push_back(uint8_t(uint16_t(v) >> 8));
}
void put32(std::vector<uint8_t>& out, int32_t v) { appendLe32(out, uint32_t(v)); }

// Takes fields in order; `ok` falls at the first one past the end.
struct Cursor {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  // Subtracting keeps a large `bytes` from overflowing the sum; it relies on `at` never passing
  // `size`. The reads below check nothing themselves, so a call to this must come first.
  bool has(size_t bytes) const { return bytes <= size - at; }
  uint32_t u32() {
    uint32_t v = le32(data + at);
    at += 4;
    return v;
  }
  int16_t i16() {
    // The cast through uint16_t brings the sign back: bytes 01 FF give -255.
    int16_t v = int16_t(uint16_t(data[at] | data[at + 1] << 8));
    at += 2;
    return v;
  }
};

std::string n(uint64_t v) { return std::to_string(v); }

}  // namespace

std::vector<uint8_t> writeRubberFigure(const RubberFigureFile& f) {
  // The reader refuses the same counts, so whatever gets past here stays within its limit.
  if (f.types.size() > kFigureMaxCount || f.points.size() > kFigureMaxCount ||
      f.springs.size() > kFigureMaxCount || f.triangles.size() > kFigureMaxCount)
    throw std::invalid_argument("a figure with more than 65536 of something");
  std::vector<uint8_t> out;
  put32(out, int32_t(f.types.size()));
  put32(out, int32_t(f.points.size()));
  put32(out, int32_t(f.springs.size()));
  for (const FigureSpringType& t : f.types)
    for (int32_t v : {t.a, t.d, t.b, t.limit}) put32(out, v);
  for (const FigurePoint& p : f.points)
    for (int32_t v : {p.x, p.y, p.vx, p.vy}) put32(out, v);
  for (const FigureSpring& s : f.springs)
    for (int32_t v : {s.state, int32_t(s.a), int32_t(s.b), int32_t(s.type)}) put32(out, v);
  // The width is written even when it is 0, as the reader needs it to know that the file ends
  // there.
  put32(out, int32_t(f.textureWidth));
  if (f.textureWidth == 0) return out;
  // Checked only for a figure with a texture; without one these arrays are not written, whatever
  // they hold. There is no texel count in the file, so the texels must match the points one for
  // one.
  if (f.texels.size() != f.points.size() || f.palette.size() != kPaletteBytes ||
      f.texture.size() != size_t(f.textureWidth) * f.textureRows)
    throw std::invalid_argument("a figure's texels, palette or texture of the wrong size");
  put32(out, int32_t(f.textureRows));
  for (const FigureTexel& t : f.texels) {
    put16(out, t.u);
    put16(out, t.v);
  }
  put32(out, int32_t(f.triangles.size()));
  for (const FigureTriangle& t : f.triangles)
    for (uint32_t k : t) put32(out, int32_t(k));
  out.insert(out.end(), f.palette.begin(), f.palette.end());
  out.insert(out.end(), f.texture.begin(), f.texture.end());
  return out;
}

std::string readRubberFigure(const uint8_t* data, size_t size, RubberFigureFile& f) {
  // Clears what an earlier read left, so that a figure without a texture comes back with empty
  // texels, triangles, palette and texture.
  f = RubberFigureFile{};
  Cursor c{data, size};
  if (!c.has(kFigureHeaderBytes)) return "the header ends early (" + n(size) + " bytes)";
  const uint32_t p = c.u32(), count = c.u32(), s = c.u32();
  // Comes before any sum or resize: with each count at most 65536, p + count + s is at most 196608
  // and can't wrap in 32 bits.
  if (p > kFigureMaxCount || count > kFigureMaxCount || s > kFigureMaxCount)
    return "counts " + n(p) + ", " + n(count) + ", " + n(s) + " beyond " + n(kFigureMaxCount);
  // The 4 is the texture width, which follows the records in every file, so its read below needs
  // no check of its own.
  if (!c.has(uint64_t(p + count + s) * kFigureRecordBytes + 4)) return "the records end early";
  f.types.resize(p);
  for (FigureSpringType& t : f.types) {
    t.a = int32_t(c.u32());
    t.d = int32_t(c.u32());
    t.b = int32_t(c.u32());
    t.limit = int32_t(c.u32());
  }
  f.points.resize(count);
  for (FigurePoint& q : f.points) {
    q.x = int32_t(c.u32());
    q.y = int32_t(c.u32());
    q.vx = int32_t(c.u32());
    q.vy = int32_t(c.u32());
  }
  f.springs.resize(s);
  for (size_t i = 0; i < s; ++i) {
    FigureSpring& sp = f.springs[i];
    sp.state = int32_t(c.u32());
    sp.a = c.u32();
    sp.b = c.u32();
    sp.type = c.u32();
    // All indices are unsigned, so one comparison each is enough; a negative index in the file
    // reads as a huge number and is refused.
    if (sp.a >= count || sp.b >= count || sp.type >= p)
      return "spring " + n(i) + " joins points " + n(sp.a) + " and " + n(sp.b) + " of type " +
             n(sp.type) + ", outside the figure";
  }
  f.textureWidth = c.u32();
  if (f.textureWidth == 0) {
    if (c.at != size) return n(size - c.at) + " bytes after a figure without a texture";
    return {};
  }
  // Covers the row count, the texels and the triangle count in one go, hence a 4 at either end.
  if (!c.has(4 + uint64_t(count) * kFigureTexelBytes + 4)) return "the texels end early";
  f.textureRows = c.u32();
  if (f.textureWidth > kFigureMaxTexture || f.textureRows > kFigureMaxTexture)
    return "a texture of " + n(f.textureWidth) + "x" + n(f.textureRows) + ", beyond " +
           n(kFigureMaxTexture) + "x" + n(kFigureMaxTexture);
  f.texels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    FigureTexel& t = f.texels[i];
    t.u = c.i16();
    t.v = c.i16();
    // The sign is tested before the cast, and the coordinates must be strictly below the size:
    // with a width of 4, u runs from 0 to 3. A texture of 0 rows therefore fails at the first
    // point.
    if (t.u < 0 || uint32_t(t.u) >= f.textureWidth || t.v < 0 || uint32_t(t.v) >= f.textureRows)
      return "point " + n(i) + "'s texel (" + std::to_string(t.u) + ", " + std::to_string(t.v) +
             ") is outside the texture";
  }
  const uint32_t t = c.u32();
  if (t > kFigureMaxCount) return n(t) + " triangles, beyond " + n(kFigureMaxCount);
  // Summed in 64 bits from bounded values. For one triangle and a 4x3 texture it is 12 + 768 + 12
  // = 792.
  const uint64_t rest =
      uint64_t(t) * kFigureTriangleBytes + kPaletteBytes + uint64_t(f.textureWidth) * f.textureRows;
  // Demands equality, so missing and surplus bytes are both caught here, before the triangles are
  // allocated or read.
  if (rest != size - c.at)
    return "the triangles, palette and texture take " + n(rest) + " bytes, the file has " +
           n(size - c.at) + " left";
  f.triangles.resize(t);
  for (size_t i = 0; i < t; ++i) {
    for (uint32_t& k : f.triangles[i]) k = c.u32();
    for (uint32_t k : f.triangles[i])
      if (k >= count) return "triangle " + n(i) + " has corner " + n(k) + ", outside the figure";
  }
  f.palette.assign(data + c.at, data + c.at + kPaletteBytes);
  c.at += kPaletteBytes;
  // Running to the end of the data gives exactly width * rows bytes, because the remaining length
  // was matched above.
  f.texture.assign(data + c.at, data + size);
  return {};
}

}  // namespace formats
