// The landscape's packed columns: the 160 samples of a ray over the packed
// maps, drawn bottom-up into a column of bytes, and 80 columns turned into
// the rows of an unchained page. Plain C++, and SSE2 where the compiler has
// it: the same bytes either way.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "mainpart/landscape.h"
#include "runtime/vga_services.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mainpart {
namespace {

constexpr int kBytes = LandDrawing::kColumnBytes;

// The tiled map cell under position (x, y): one cell = 2^22 in each
// direction.
inline uint32_t cellIndex(uint32_t x, uint32_t y) { return landTileIndex(x >> 22, y >> 22); }

// Eight bytes of one colour at p.
inline void store8(uint8_t* p, uint8_t colour) {
  const uint64_t word = colour * 0x0101010101010101ull;
  std::memcpy(p, &word, 8);
}

// A column is drawn with every line from h0 + 1 up to its top (the highest
// line reached so far) written. Drawing a sample whose line rises above the
// top stores eight bytes of its colour just above the top and, for a longer
// rise, the rest: a branch on how far it rises is taken rarely, so the CPU
// predicts it. Bytes stored above the new top are overwritten by the next
// sample drawn or by the haze and sky at the end.
inline void rise(uint8_t* line, int top, int v, uint8_t colour) {
  store8(line + top + 1, colour);
  if (v > top + 8) [[unlikely]]
    std::memset(line + top + 9, colour, size_t(v - top - 8));
}

// The haze up to line 120 and the sky above the top; the lines drawn.
int finish(uint8_t* line, int h0, int top) {
  const int haze = std::max(top, kLandBelowHorizonLine);
  if (haze > top) std::memset(line + top + 1, kLandBelowHorizon, size_t(haze - top));
  const int stop = h0 + kLandRows;
  if (stop > haze) std::memset(line + haze + 1, kLandSky, size_t(stop - haze));
  return haze - h0;
}

int drawPortable(const LandDrawing& d, uint32_t x, uint32_t y, int32_t dx, int32_t dy, int h0,
                 uint8_t* column) {
  const uint8_t* rows = d.heightRows;
  // Every sample's line and colour first: loads that do not wait on each
  // other.
  uint8_t lines[kProjectionRows], colours[kProjectionRows];
  for (int g = 0, s = 0; g < 5; ++g) {
    const uint32_t sx = uint32_t(dx * kLandStepGroups[g]), sy = uint32_t(dy * kLandStepGroups[g]);
    for (const int end = s + 32; s < end; ++s) {
      x += sx;
      y += sy;
      const uint32_t cell = cellIndex(x, y);
      lines[s] = rows[d.heights[cell] * 256 + s];
      colours[s] = d.colours[cell];
    }
  }
  uint8_t* line = column - h0 - 1;  // line L is line[L]
  const int stop = h0 + kLandRows;
  int top = h0;
  for (int s = 0; s < kProjectionRows; ++s) {
    const int v = std::min(int(lines[s]), stop);
    rise(line, top, v, colours[s]);
    top = std::max(top, v);
  }
  return finish(line, h0, top);
}

void rowsPortable(const uint8_t* columns, int first, uint8_t* page) {
  for (int r = first; r < kLandRows; ++r) {
    const uint8_t* line = columns + (kLandRows - 1 - r);
    uint8_t* out = page + r * kLandPageColumns;
    for (int k = 0; k < kLandPageColumns; ++k) out[k] = line[k * kBytes];
  }
}

#if defined(__SSE2__)

// The cells of the samples four at a time, then their lines; the colours
// are read later for the samples that show.
int drawSse2(const LandDrawing& d, uint32_t x, uint32_t y, int32_t dx, int32_t dy, int h0,
             uint8_t* column) {
  const uint8_t* heights = d.heights.data();
  const uint8_t* colours = d.colours.data();
  const uint8_t* rows = d.heightRows;
  alignas(16) uint32_t index[kProjectionRows];
  alignas(16) uint8_t lines[kProjectionRows];
  // landTileIndex from the positions' top ten bits: cy >> 4 to bits 14-19,
  // cx >> 2 to bits 6-13, cy & 15 to bits 2-5, cx & 3 to bits 0-1.
  const __m128i tileRow = _mm_set1_epi32(0xFC000), tileColumn = _mm_set1_epi32(0x3FC0);
  const __m128i inY = _mm_set1_epi32(0x3C), inX = _mm_set1_epi32(0x3);
  for (int g = 0, s = 0; g < 5; ++g) {
    const uint32_t sx = uint32_t(dx * kLandStepGroups[g]), sy = uint32_t(dy * kLandStepGroups[g]);
    __m128i vx = _mm_setr_epi32(int(x + sx), int(x + 2 * sx), int(x + 3 * sx), int(x + 4 * sx));
    __m128i vy = _mm_setr_epi32(int(y + sy), int(y + 2 * sy), int(y + 3 * sy), int(y + 4 * sy));
    const __m128i stepX = _mm_set1_epi32(int(4 * sx)), stepY = _mm_set1_epi32(int(4 * sy));
    for (const int end = s + 32; s < end; s += 4) {
      const __m128i a = _mm_and_si128(_mm_srli_epi32(vy, 12), tileRow);
      const __m128i b = _mm_and_si128(_mm_srli_epi32(vx, 18), tileColumn);
      const __m128i c = _mm_and_si128(_mm_srli_epi32(vy, 20), inY);
      const __m128i e = _mm_and_si128(_mm_srli_epi32(vx, 22), inX);
      _mm_store_si128(reinterpret_cast<__m128i*>(index + s),
                      _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, e)));
      vx = _mm_add_epi32(vx, stepX);
      vy = _mm_add_epi32(vy, stepY);
    }
    x += 32 * sx;
    y += 32 * sy;
  }
  for (int s = 0; s < kProjectionRows; ++s) lines[s] = rows[heights[index[s]] * 256 + s];

  // Sixteen samples at a time: the top before each (the running maximum of
  // the lines), and which of them rise above it.
  uint8_t* line = column - h0 - 1;
  const int stop = h0 + kLandRows;
  const __m128i stopLine = _mm_set1_epi8(char(stop));
  const __m128i zero = _mm_setzero_si128();
  __m128i top = _mm_set1_epi8(char(h0));
  int h = h0;
  alignas(16) uint8_t before[16], reach[16];
  for (int b = 0; b < kProjectionRows && h < stop; b += 16) {
    const __m128i v =
        _mm_min_epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(lines + b)), stopLine);
    __m128i m = _mm_max_epu8(v, _mm_slli_si128(v, 1));
    m = _mm_max_epu8(m, _mm_slli_si128(m, 2));
    m = _mm_max_epu8(m, _mm_slli_si128(m, 4));
    m = _mm_max_epu8(m, _mm_slli_si128(m, 8));
    m = _mm_max_epu8(m, top);
    const __m128i prev = _mm_max_epu8(_mm_slli_si128(m, 1), top);
    unsigned shows = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, prev), zero)));
    shows ^= 0xFFFFu;
    if (shows != 0) {
      _mm_store_si128(reinterpret_cast<__m128i*>(before), prev);
      _mm_store_si128(reinterpret_cast<__m128i*>(reach), v);
      do {
        const int t = std::countr_zero(shows);
        shows &= shows - 1;
        rise(line, before[t], reach[t], colours[index[b + t]]);
      } while (shows != 0);
    }
    // The last lane's maximum in every lane.
    top = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_unpackhi_epi8(m, m), 0xFF), 0xFF);
    h = _mm_cvtsi128_si32(top) & 0xFF;
  }
  return finish(line, h0, h);
}

// Sixteen lines of sixteen columns at a time: four rounds of interleaving
// the first eight vectors with the last eight turn 16 x 16 bytes over.
void rowsSse2(const uint8_t* columns, int first, uint8_t* page) {
  const int lines = kLandRows - first;
  for (int j = 0; j < lines; j += 16) {
    const int j0 = std::min(j, kLandRows - 16);
    for (int k0 = 0; k0 < kLandPageColumns; k0 += 16) {
      __m128i r[16], n[16];
      for (int i = 0; i < 16; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + (k0 + i) * kBytes + j0));
      for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 8; ++i) {
          n[2 * i] = _mm_unpacklo_epi8(r[i], r[i + 8]);
          n[2 * i + 1] = _mm_unpackhi_epi8(r[i], r[i + 8]);
        }
        std::copy(n, n + 16, r);
      }
      for (int t = 0; t < 16; ++t)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(page + (kLandRows - 1 - j0 - t) * kLandPageColumns + k0),
            r[t]);
    }
  }
}

#endif

}  // namespace

LandDrawing::LandDrawing(const LandView& view)
    : heights(kLandMapBytes),
      colours(kLandMapBytes),
      projectionByHeight(size_t(768) * 256),
      heightRows(nullptr),
      heightOffset(INT32_MIN),  // none chosen yet
      columns(size_t(kLandPageColumns) * kColumnBytes),
      page(runtime::kPageSize) {
  for (uint32_t cy = 0; cy < 1024; ++cy)
    for (uint32_t cx = 0; cx < 1024; ++cx) {
      heights[landTileIndex(cx, cy)] = view.heights[cy * 1024 + cx];
      colours[landTileIndex(cx, cy)] = view.colours[cy * 1024 + cx];
    }
  for (int i = -256; i < 512; ++i) {
    uint8_t* to = projectionByHeight.data() + size_t(i + 256) * 256;
    const int held = std::clamp(i, 0, 255);
    for (int s = 0; s < kProjectionRows; ++s) to[s] = view.projection[s * 256 + held];
  }
  useHeightOffset(0);
}

void LandDrawing::useHeightOffset(int32_t offset) {
  if (offset == heightOffset) return;
  heightOffset = offset;
  // Beyond 256 either way every height reads the first or the last entry.
  const int shift = std::clamp(offset, -256, 256);
  heightRows = projectionByHeight.data() + size_t(256 + shift) * 256;
}

int drawPackedColumn(LandDrawing& d, uint32_t x, uint32_t y, int32_t dx, int32_t dy, int h0,
                     int32_t heightOffset, uint8_t* column, ColumnCode code) {
  d.useHeightOffset(heightOffset);
#if defined(__SSE2__)
  if (code == ColumnCode::kSse2) return drawSse2(d, x, y, dx, dy, h0, column);
#endif
  (void)code;
  return drawPortable(d, x, y, dx, dy, h0, column);
}

void columnsToRows(const uint8_t* columns, int first, uint8_t* page, ColumnCode code) {
#if defined(__SSE2__)
  if (code == ColumnCode::kSse2) return rowsSse2(columns, first, page);
#endif
  (void)code;
  rowsPortable(columns, first, page);
}

}  // namespace mainpart
