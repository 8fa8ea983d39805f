#include "mainpart/polygon.h"

#include <algorithm>

#include "runtime/vga_services.h"

namespace mainpart {

namespace {

constexpr int32_t kTop = -100, kBottom = 100;

// Walks the edges of one side into one x per row and returns the rows
// written. Each edge starts exactly at its upper vertex and steps by a
// 16-bit reciprocal of its height times its width, with a 32-bit fraction
// that starts at one half.
int walkEdges(const PolyPoint* list, int count, int32_t rows, int16_t* out) {
  int32_t left = rows;
  int written = 0;
  for (int j = 0; j + 1 < count && left > 0; ++j) {
    int32_t x0 = list[j].x, y0 = list[j].y;
    int32_t x1 = list[j + 1].x, y1 = list[j + 1].y;
    if (y1 < kTop) continue;
    int32_t dy = y1 - y0;
    if (dy < 0) break;  // past the bottom vertex
    if (dy == 0) continue;
    int32_t dx = x1 - x0;
    if (y0 < kTop) {
      int32_t s = int32_t(int64_t(y0 - kTop) * dx / dy);
      x0 -= s;
      dx += s;
      dy = y1 - kTop;
      if (dy <= 0) continue;
    }
    uint32_t reciprocal = (32768u / uint32_t(dy)) & 0xFFFFu;
    int64_t p = int64_t(reciprocal) * dx;
    uint32_t intStep = uint32_t(int32_t(p >> 15));
    uint32_t fracStep = (uint32_t(p & 0x7FFF) << 17) | (p < 0 ? 0x1FFFFu : 0u);
    int32_t n = std::min(dy, left);
    left -= dy;
    // x above the fraction in one 64-bit sum: the fraction's carry goes
    // into x by itself, and x wraps at 32 bits as it would on its own.
    uint64_t at = uint64_t(uint32_t(x0)) << 32 | 0x80000000u;
    const uint64_t step = uint64_t(intStep) << 32 | fracStep;
    for (int32_t k = 0; k < n; ++k, at += step) out[written++] = int16_t(uint16_t(at >> 32));
  }
  return written;
}

// The texture positions (16.16) along the same edges, clipped at the top
// and the bottom the way the screen walk is, so texture rows line up with
// screen rows also for polygons that cross the screen's edges.
int walkTexture(const PolyPoint* screen, const PolyPoint* tex, int count, int32_t rows, int32_t* u,
                int32_t* v) {
  int32_t left = rows;
  int row = 0;
  for (int j = 0; j + 1 < count && left > 0; ++j) {
    int32_t y0 = screen[j].y, y1 = screen[j + 1].y;
    if (y1 < kTop) continue;
    int32_t dy = y1 - y0;
    if (dy < 0) break;
    if (dy == 0) continue;
    int32_t k0 = y0 < kTop ? kTop - y0 : 0;
    int32_t n = std::min(dy - k0, left);
    left -= dy - k0;
    int32_t uStep = int32_t(int64_t(tex[j + 1].x - tex[j].x) * 65536 / dy);
    int32_t vStep = int32_t(int64_t(tex[j + 1].y - tex[j].y) * 65536 / dy);
    uint32_t u0 = uint32_t(tex[j].x) << 16, v0 = uint32_t(tex[j].y) << 16;
    for (int32_t k = k0; k < k0 + n; ++k, ++row) {
      u[row] = int32_t(u0 + uint32_t(k) * uint32_t(uStep));
      v[row] = int32_t(v0 + uint32_t(k) * uint32_t(vStep));
    }
  }
  return row;
}

int32_t column(int16_t x) { return std::clamp<int32_t>(int32_t(x) + 160, 0, 320); }

}  // namespace

bool polySetup(Polygon& poly) {
  int count = int(poly.polyCount);
  if (count < 3 || count >= kPolyMaxVertices) {
    poly.polyRows = 0;
    return false;
  }
  auto& s = poly.polyScreen;
  for (int i = 0; i < count; ++i) s[count + i] = s[i];
  int top = 0;
  poly.minX = poly.maxX = s[0].x;
  poly.minY = poly.maxY = s[0].y;
  for (int i = 1; i < count; ++i) {
    poly.minX = std::min<int32_t>(poly.minX, s[i].x);
    poly.maxX = std::max<int32_t>(poly.maxX, s[i].x);
    poly.maxY = std::max<int32_t>(poly.maxY, s[i].y);
    if (s[i].y < poly.minY) {
      poly.minY = s[i].y;
      top = i;
    }
  }
  if (poly.minX > 160 || poly.maxX < -160 || poly.minY > kBottom || poly.maxY < kTop) {
    poly.polyRows = 0;
    return false;
  }
  for (int i = 0; i < count; ++i) {
    poly.forward[i] = s[top + i];
    poly.backward[i] = s[(top - i + count) % count];
  }
  poly.maxY = std::min(poly.maxY, kBottom);
  poly.minY = std::max(poly.minY, kTop);
  int32_t rows = poly.maxY - poly.minY;
  poly.polyRows = rows;
  int rowsA = walkEdges(poly.forward.data(), count, rows, poly.spanA.data());
  int rowsB = walkEdges(poly.backward.data(), count, rows, poly.spanB.data());
  // A side that ended early (a polygon that is not convex) leaves its
  // remaining rows empty rather than with an earlier polygon's spans.
  for (int r = std::min(rowsA, rowsB); r < rows; ++r) poly.spanA[r] = poly.spanB[r] = 0;

  if (poly.polyTextured) {
    auto& t = poly.polyTexture;
    for (int i = 0; i < count; ++i) t[count + i] = t[i];
    for (int i = 0; i < count; ++i) {
      poly.texForward[i] = t[top + i];
      poly.texBackward[i] = t[(top - i + count) % count];
    }
    // Rows a side's walk did not reach (a polygon that is not convex) start
    // at 0; only those are cleared, not the whole table for every polygon.
    std::array<int32_t, kPolyTableRows> ua, va, ub, vb;
    int texA =
        walkTexture(poly.forward.data(), poly.texForward.data(), count, rows, ua.data(), va.data());
    int texB = walkTexture(poly.backward.data(), poly.texBackward.data(), count, rows, ub.data(),
                           vb.data());
    for (int r = texA; r < rows; ++r) ua[r] = va[r] = 0;
    for (int r = texB; r < rows; ++r) ub[r] = vb[r] = 0;
    for (int r = 0; r < rows; ++r) {
      int32_t width = int32_t(poly.spanB[r]) - poly.spanA[r];
      PolyTexEdge& e = poly.texEdge[r];
      e.u = ua[r];
      e.v = va[r];
      // A 32-bit difference over a positive width: the quotient of the
      // 32-bit division is the same and much cheaper than a 64-bit one.
      if (width > 0) {
        e.du = int32_t(uint32_t(ub[r]) - uint32_t(ua[r])) / width;
        e.dv = int32_t(uint32_t(vb[r]) - uint32_t(va[r])) / width;
      }
    }
  }
  return true;
}

namespace {

// Column c of the span takes the texel at the edge's start plus c - left + 1
// steps. A plane holds every fourth column, so each plane's run is walked
// on its own, four steps at a time: the sums wrap, so the positions are the
// ones stepping pixel by pixel gives.
//
// Only bits 16 ... 23 of a position pick the texel, so both are kept shifted
// up by 8: the texel's u is then the top byte (no mask), and the bits lost
// above never reach the ones used.
constexpr int32_t kNarrowSpan = 16;

void texturedSpan(const uint8_t* texture, const PolyTexEdge& e, int32_t left, int32_t right,
                  uint8_t* row) {
  const uint32_t du = uint32_t(e.du) << 8, dv = uint32_t(e.dv) << 8;
  if (right - left < kNarrowSpan) {
    // Too few columns for four runs to pay: pixel by pixel, across planes.
    uint32_t u = uint32_t(e.u) << 8, v = uint32_t(e.v) << 8;
    for (int32_t c = left; c < right; ++c) {
      u += du;
      v += dv;
      row[uint32_t(c & 3) * runtime::kPlaneBlock + uint32_t(c >> 2)] =
          texture[((v >> 16) & 0xFF00) | (u >> 24)];
    }
    return;
  }
  const uint32_t du4 = 4 * du, dv4 = 4 * dv;
  for (int32_t first = left; first < left + 4 && first < right; ++first) {
    const uint32_t steps = uint32_t(first - left + 1);
    uint32_t u = (uint32_t(e.u) << 8) + steps * du, v = (uint32_t(e.v) << 8) + steps * dv;
    uint8_t* out = row + uint32_t(first & 3) * runtime::kPlaneBlock + uint32_t(first >> 2);
    const uint8_t* end = out + uint32_t(right - first + 3) / 4;
    for (; out != end; ++out, u += du4, v += dv4) *out = texture[((v >> 16) & 0xFF00) | (u >> 24)];
  }
}

}  // namespace

void fillTexturedPlanar(Polygon& poly) {
  if (!poly.polyTarget || !poly.texture) {
    poly.polyRows = 0;
    return;
  }
  // The row count lives in a local while the rows are drawn: nothing the
  // loop calls can see the polygon.
  const int32_t rows = poly.polyRows;
  poly.polyRows = 0;
  uint8_t* target = poly.polyTarget + uint32_t(poly.minY + 100) * 80;
  for (int32_t r = 0; r < rows; ++r, target += 80) {
    int32_t left = column(poly.spanA[r]), right = column(poly.spanB[r]);
    if (right <= left) continue;
    texturedSpan(poly.texture, poly.texEdge[r], left, right, target);
  }
}

void fillFlatUnchained(Polygon& poly, pc::Machine& m, uint32_t drawPage, uint8_t colour) {
  if (poly.polyRows <= 0) return;
  // Every plane's latch holds the colour; with bit mask 0 each write stores
  // the latches, so one byte write paints four pixels.
  runtime::writeSequencer(m, 0x02, 0x0F);
  m.write8(runtime::kVideoBase + 0xFFFF, colour);
  m.read8(runtime::kVideoBase + 0xFFFF);
  runtime::writeGraphics(m, 0x08, 0x00);
  const int32_t rows = poly.polyRows;
  poly.polyRows = 0;
  uint32_t row = runtime::kVideoBase + drawPage + uint32_t(poly.minY + 100) * 80;
  for (int32_t r = 0; r < rows; ++r, row += 80) {
    int32_t left = column(poly.spanA[r]), right = column(poly.spanB[r]);
    if (right <= left) continue;
    uint32_t first = uint32_t(left) >> 2, last = uint32_t(right) >> 2;
    uint8_t leftMask = uint8_t((0x0F << (left & 3)) & 0x0F);
    uint8_t rightMask = uint8_t((1 << (right & 3)) - 1);
    if (first == last) {
      runtime::writeSequencer(m, 0x02, uint8_t(leftMask & rightMask));
      m.write8(row + first, colour);
      continue;
    }
    runtime::writeSequencer(m, 0x02, leftMask);
    m.write8(row + first, colour);
    runtime::writeSequencer(m, 0x02, 0x0F);
    if (last > first + 1) m.fillBlock(row + first + 1, colour, last - first - 1);
    if (rightMask) {
      runtime::writeSequencer(m, 0x02, rightMask);
      m.write8(row + last, colour);
    }
  }
  runtime::writeGraphics(m, 0x08, 0xFF);
}

void fillBitPlane(Polygon& poly, pc::Machine& m, uint32_t drawPage) {
  if (poly.polyRows <= 0) return;
  runtime::writeGraphics(m, 0x08, 0xFF);
  uint32_t row = runtime::kVideoBase + drawPage + uint32_t(poly.minY + 100) * 40;
  auto orByte = [&m](uint32_t at, uint8_t mask) { m.write8(at, uint8_t(m.read8(at) | mask)); };
  const int32_t rows = poly.polyRows;
  poly.polyRows = 0;
  for (int32_t r = 0; r < rows; ++r, row += 40) {
    int32_t a = int32_t(poly.spanA[r]) + 160, b = int32_t(poly.spanB[r]) + 160;
    if (a <= 0) a = 0;
    if (b > 320) b = 320;
    if (b <= a) continue;
    uint32_t first = uint32_t(a) >> 3, last = uint32_t(b) >> 3;
    uint8_t leftMask = uint8_t(0xFF >> (a & 7));
    uint8_t rightMask = uint8_t(~(0xFF >> (b & 7)));
    if (first == last) {
      orByte(row + first, uint8_t(leftMask & rightMask));
      continue;
    }
    orByte(row + first, leftMask);
    if (last > first + 1) m.fillBlock(row + first + 1, 0xFF, last - first - 1);
    if (rightMask) orByte(row + last, rightMask);
  }
}

}  // namespace mainpart
