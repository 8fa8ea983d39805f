/*
 * Runs a plasma of travelling waves and then a shrinking, turning star. chromePlasma drives both:
 * it keeps three grids in the machine's memory whose roles of previous, current and next rotate
 * each frame, steps the wave, colours the cells and spreads them over the four video planes
 * through a table of cell offsets. The timer's frame hook fades the palette meanwhile and shares
 * the counter fade with the main loop. The grids must be seeded and the offsets built before the
 * first step.
 */
#include "mainpart/plasma.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "formats/palette_format.h"
#include "runtime/vga_services.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mainpart {
namespace {

constexpr int N = kPlasmaGrid;

// A grid index one step outside the grid, brought back in: the grid is a torus.
int gridIndex(int i) { return i < 0 ? i + N : (i >= N ? i - N : i); }

// Start addresses of the effect's tables are multiples of 4.
uint32_t allocAligned(runtime::Runtime& rt, uint32_t bytes) {
  // The 3 spare bytes pay for the rounding: a block at 0x1001 is used from 0x1004 and still holds
  // all the bytes asked for.
  uint32_t at = rt.allocOrPanic(bytes + 3, "Memoria en PLASMA");
  return (at + 3) & ~3u;
}

PlasmaCell* cells(runtime::Runtime& rt, uint32_t at) {
  return reinterpret_cast<PlasmaCell*>(rt.ram(at, kPlasmaGridBytes));
}

}  // namespace

// Each inner cell becomes the mean of its eight neighbours, itself left out. The border of d is
// not written, so it keeps whatever the caller put there.
void smoothGrid(const PlasmaCell* s, PlasmaCell* d) {
  for (int r = 1; r < N - 1; ++r) {
    for (int c = 1; c < N - 1; ++c) {
      const PlasmaCell* p = s + r * N + c;
      int64_t sum =
          int64_t(p[-N - 1]) + p[-N] + p[-N + 1] + p[-1] + p[1] + p[N - 1] + p[N] + p[N + 1];
      d[r * N + c] = PlasmaCell(sum / 8);
    }
  }
}

namespace {

// One cell of the wave step; `border` cells halve toward zero.
inline int32_t waveCell(uint32_t sum, int32_t previous, bool border) {
  const int32_t s = int32_t(sum);
  // The two halvings differ only for odd negative sums: -3 gives -1 by division and -2 by the
  // shift.
  const int32_t half = border ? s / 2 : s >> 1;
  return int32_t(uint32_t(half) - uint32_t(previous));
}

// Cells 1 ... N - 2 of a row that is not a border row: each halves by a
// shift. The grids are distinct, which lets the compiler take several
// cells a step.
void innerRow(const PlasmaCell* __restrict up, const PlasmaCell* __restrict row,
              const PlasmaCell* __restrict down, const PlasmaCell* __restrict before,
              PlasmaCell* __restrict out) {
  for (int c = 1; c < N - 1; ++c) {
    const uint32_t sum =
        uint32_t(up[c]) + uint32_t(down[c]) + uint32_t(row[c - 1]) + uint32_t(row[c + 1]);
    out[c] = waveCell(sum, before[c], false);
  }
}

}  // namespace

// One undamped step of a wave: half the sum of the four neighbours in cur, less the cell's value
// in prev. Each cell of next is written, so its old contents don't matter.
void waveStep(const PlasmaCell* prev, const PlasmaCell* cur, PlasmaCell* next) {
  for (int r = 0; r < N; ++r) {
    const PlasmaCell* up = cur + gridIndex(r - 1) * N;
    const PlasmaCell* row = cur + r * N;
    const PlasmaCell* down = cur + gridIndex(r + 1) * N;
    const PlasmaCell* before = prev + r * N;
    PlasmaCell* out = next + r * N;
    const bool borderRow = r == 0 || r == N - 1;
    // 32-bit sums wrap like the registers they model.
    auto sum = [&](int c, int left, int right) {
      return uint32_t(up[c]) + uint32_t(down[c]) + uint32_t(row[left]) + uint32_t(row[right]);
    };
    // The first and last columns are handled apart because their outer neighbour lies at the other
    // end of the row.
    out[0] = waveCell(sum(0, N - 1, 1), before[0], true);
    if (borderRow) {
      for (int c = 1; c < N - 1; ++c) out[c] = waveCell(sum(c, c - 1, c + 1), before[c], true);
    } else {
      innerRow(up, row, down, before, out);
    }
    out[N - 1] = waveCell(sum(N - 1, N - 2, 0), before[N - 1], true);
  }
}

void scrollGrid(PlasmaCell* grid) {
  // Right by one and down by one: cell (r, c) takes (r - 1, c - 1). In
  // row-major order that is every cell N + 1 places on, wrapping, except
  // in column 0, which takes the last cell of the row above. One move in
  // place; what it overwrites or drops is kept aside first.
  constexpr size_t kShift = N + 1;
  std::array<PlasmaCell, kShift> tail;
  std::array<PlasmaCell, N> lastColumn;
  std::memcpy(tail.data(), grid + N * N - kShift, sizeof tail);
  // Has to be read before the memmove, which overwrites these cells.
  for (int r = 0; r < N; ++r) lastColumn[size_t(r)] = grid[r * N + N - 1];
  std::memmove(grid + kShift, grid, (N * N - kShift) * sizeof(PlasmaCell));
  std::memcpy(grid, tail.data(), sizeof tail);
  // The plain move gives cell (r, 0) the value from two rows up: with N = 100, cell 500 gets 399
  // where it needs 499. Row 0 wraps to the last row.
  for (int r = 0; r < N; ++r) grid[r * N] = lastColumn[size_t(gridIndex(r - 1))];
}

// Both grids must come in cleared, since smoothing never writes their borders. It raises one
// square of 19 by 19 cells and sinks another, 35 in 16.16 fixed point, and leaves the six times
// smoothed result in current; next is only scratch.
void seedGrid(PlasmaCell* current, PlasmaCell* next) {
  auto square = [current](int cx, int cy, int32_t height) {
    for (int r = std::max(0, cy - 9); r <= std::min(N - 1, cy + 9); ++r)
      for (int c = std::max(0, cx - 9); c <= std::min(N - 1, cx + 9); ++c)
        current[r * N + c] = height;
  };
  square(10, 65, 35 * 65536);
  square(50, 35, -35 * 65536);
  for (int pass = 0; pass < 3; ++pass) {
    smoothGrid(current, next);
    smoothGrid(next, current);
  }
}

void buildCellOffsets(const uint8_t* remap, uint32_t* offsets) {
  for (uint32_t i = 0; i < formats::kRemapPixels; ++i)
    offsets[i] = formats::remapCell(remap, i) * 4;
}

void drawPlasma(const uint8_t* grid, const uint32_t* offsets, uint8_t* planes) {
  // Pixel 4i + p is byte i of plane p: the table is read once, in order.
  uint8_t* out0 = planes;
  uint8_t* out1 = planes + runtime::kPlaneBlock;
  uint8_t* out2 = planes + 2 * runtime::kPlaneBlock;
  uint8_t* out3 = planes + 3 * runtime::kPlaneBlock;
  // Byte 2 of a little-endian cell is the low byte of its integer part. A height of 35 reads as
  // 0x23 and becomes colour 0xA3; bit 7 keeps all colours in the upper half of the palette, the
  // half that fades.
  const uint8_t* g = grid + 2;
  for (uint32_t i = 0; i < runtime::kPageSize; ++i, offsets += 4) {
    out0[i] = g[offsets[0]] | 0x80;
    out1[i] = g[offsets[1]] | 0x80;
    out2[i] = g[offsets[2]] | 0x80;
    out3[i] = g[offsets[3]] | 0x80;
  }
}

PlasmaDrawing::PlasmaDrawing(const uint32_t* offsets)
    : cellOf(formats::kRemapPixels), colours(size_t(N) * N) {
  // Every offset is below the 40000 bytes of the grid.
  for (uint32_t i = 0; i < formats::kRemapPixels; ++i) cellOf[i] = uint16_t(offsets[i] / 4);
}

// Colours each cell once and then only copies bytes, instead of working out a colour for every
// pixel.
void drawPlasma(PlasmaDrawing& d, const PlasmaCell* grid, uint8_t* planes) {
  uint8_t* colour = d.colours.data();
  int c = 0;
#if defined(__SSE2__)
  // Sixteen cells a step: byte 2 of each, packed, with bit 7 set.
  const __m128i low = _mm_set1_epi32(0xFF), bit7 = _mm_set1_epi8(char(0x80));
  auto third = [&](int at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grid + at));
    // The mask keeps each value within 0 ... 255. Without it -35 would leave 0xFFDD after the
    // shift, and the signed pack would saturate it to 32767.
    return _mm_and_si128(_mm_srli_epi32(v, 16), low);
  };
  for (; c + 16 <= N * N; c += 16) {
    const __m128i a = _mm_packs_epi32(third(c), third(c + 4));
    const __m128i b = _mm_packs_epi32(third(c + 8), third(c + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colour + c),
                     _mm_or_si128(_mm_packus_epi16(a, b), bit7));
  }
#endif
  // Carries on from where the wide loop stopped, or does the whole grid where SSE2 is absent.
  for (; c < N * N; ++c) colour[c] = plasmaColour(grid[c]);
  const uint16_t* cell = d.cellOf.data();
  uint8_t* out0 = planes;
  uint8_t* out1 = planes + runtime::kPlaneBlock;
  uint8_t* out2 = planes + 2 * runtime::kPlaneBlock;
  uint8_t* out3 = planes + 3 * runtime::kPlaneBlock;
  for (uint32_t i = 0; i < runtime::kPageSize; ++i, cell += 4) {
    out0[i] = colour[cell[0]];
    out1[i] = colour[cell[1]];
    out2[i] = colour[cell[2]];
    out3[i] = colour[cell[3]];
  }
}

void starPolygon(const runtime::CosTable& cos, uint32_t t, int piece, Polygon& poly) {
  // The sizes fall with time: rx is 320 at t = 0 and 20 at t = 150. The added 10 keeps the divisor
  // from being 0.
  int64_t rx = 3200 / (t + 10), ry = 2800 / (t + 10);
  int64_t ox = 8000 / (t + 10), oy = 7000 / (t + 10);
  uint32_t s = t * 374;
  auto point = [&cos](uint32_t a, int64_t px, int64_t py) {
    return PolyPoint{int16_t((int64_t(runtime::cosOf(cos, uint16_t(a))) * px) >> 30),
                     int16_t((int64_t(runtime::cosOf(cos, uint16_t(a + 0x4000))) * py) >> 30)};
  };
  // k = 5 gives a whole turn more, which the cast to 16 bits drops, so the last point of the star
  // joins corner 0 exactly.
  auto inner = [&](uint32_t k) { return point(k * 65536 / 5 + s, rx, ry); };
  if (piece == 0) {
    poly.polyCount = 5;
    for (uint32_t k = 0; k < 5; ++k) poly.polyScreen[k] = inner(k);
  } else {
    uint32_t k = uint32_t(piece - 1);
    poly.polyCount = 3;
    poly.polyScreen[0] = inner(k);
    // The tip lies halfway between corners k and k + 1, a tenth of a turn past corner k: 6553
    // units for k = 0.
    poly.polyScreen[1] = point((2 * k + 1) * 65536 / 5 / 2 + s, ox, oy);
    poly.polyScreen[2] = inner(k + 1);
  }
}

void chromePlasma(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  runtime::MemoryMark mark = rt.markMemory();
  rt.pollPlayer(1);
  rt.timer.stopFrameTimer();
  rt.playerCommand(0);

  uint32_t grids[3];
  for (uint32_t& g : grids) {
    g = allocAligned(rt, kPlasmaGridBytes);
    std::memset(rt.ram(g, kPlasmaGridBytes), 0, kPlasmaGridBytes);
  }
  uint32_t remap = allocAligned(rt, kPlasmaRemapBytes);
  uint32_t offsets = allocAligned(rt, kPlasmaOffsetBytes);
  uint32_t prev = grids[0], cur = grids[1], next = grids[2];
  seedGrid(cells(rt, cur), cells(rt, next));

  std::array<uint8_t, 768> effectPalette{};
  rt.loadFile("plasm.pal", effectPalette.data(), formats::kPaletteBytes);
  uint8_t* shared = part.palette.data();
  std::fill(part.palette.begin(), part.palette.end(), uint8_t(0));
  // A short or missing table maps the rest of the screen to cell 0.
  std::memset(rt.ram(remap, kPlasmaRemapBytes), 0, kPlasmaRemapBytes);
  rt.loadFile("remap.dat", remap, kPlasmaRemapBytes);
  uint32_t* offsetTable = reinterpret_cast<uint32_t*>(rt.ram(offsets, kPlasmaOffsetBytes));
  buildCellOffsets(rt.ram(remap, kPlasmaRemapBytes), offsetTable);
  PlasmaDrawing drawing(offsetTable);

  rt.playerCommand(1);
  rt.pollPlayer(4);
  rt.timer.startFrameTimer(0);
  // Only the lower 128 colours are set at once. The upper half starts black and is brought in by
  // the hook.
  runtime::setPalette(m, 0, 128, effectPalette.data());

  // Both a counter and a phase: 0 ... 63 fades in, 64 holds because the hook returns before
  // counting, and from 256 the picture fades to white until kPlasmaFadeEnd ends the loop.
  int fade = 0;
  auto saved = rt.timer.frameHook;
  rt.timer.frameHook = [&] {
    uint8_t* half = shared + 384;
    if (fade >= 0 && fade < 64) {
      runtime::stepToPalette(128, half, half, effectPalette.data() + 384);
    } else if (fade >= 256 && fade < kPlasmaFadeEnd) {
      runtime::stepToColour(128, half, half, 63, 63, 63);
    } else {
      return;
    }
    rt.timer.queuePalette(half, 128, 128);
    fade += 1;
  };
  rt.timer.drawPage = 0;

  std::vector<uint8_t> planes(4 * runtime::kPlaneBlock);
  while (rt.stopKey == runtime::kStopNone && fade < kPlasmaFadeEnd) {
    rt.pollPlayer(runtime::kCatchUpPolls);
    rt.timer.flipPage(0, runtime::kPageSize, 1);
    waveStep(cells(rt, prev), cells(rt, cur), cells(rt, next));
    uint32_t old = prev;
    prev = cur;
    cur = next;
    // The oldest grid is reused as the next target, so no cells are copied.
    next = old;
    drawPlasma(drawing, cells(rt, cur), planes.data());
    for (uint8_t p = 0; p < 4; ++p) {
      // Sequencer register 2 selects the planes that writes reach, here plane p alone. All four
      // are enabled again after the loop.
      runtime::writeSequencer(m, 2, uint8_t(1 << p));
      m.writeBlock(runtime::kVideoBase + rt.timer.drawPage,
                   planes.data() + p * runtime::kPlaneBlock, runtime::kPageSize);
    }
    runtime::writeSequencer(m, 2, 0x0F);
    scrollGrid(cells(rt, cur));
    // The wave step combines cur and prev cell by cell, so both have to move together. The third
    // grid is overwritten whole and can stay.
    scrollGrid(cells(rt, prev));
    if (fade < 256 && rt.player.playerMark(0x0C) != 0) fade = 256;
  }
  // The hook refers to locals of this function and must be gone before it returns.
  rt.timer.frameHook = saved;
  rt.releaseMemory(mark);
  if (rt.stopKey == runtime::kStopEsc) return;
  if (rt.stopKey != runtime::kStopNone) rt.player.jumpUnlessMark(0x0D, 0x2540);
  // Esc has already returned with its key still set. Any other key only cuts the plasma short, and
  // the star loop would not start with it pending.
  rt.stopKey = runtime::kStopNone;

  uint32_t t = 0;
  rt.waitFrames(0);
  Polygon poly;
  while (rt.stopKey == runtime::kStopNone && t < kStarFrames) {
    rt.pollPlayer(runtime::kCatchUpPolls);
    // Time advances by the count flipPage returns, not by one per pass.
    t += rt.timer.flipPage(0, runtime::kPageSize, 1);
    uint32_t page = rt.timer.drawPage;
    runtime::clearVideo(m, page, runtime::kPageSize);
    // Piece 0 is the pentagon in the middle, pieces 1 to 5 the triangles on its sides.
    for (int piece = 0; piece < 6; ++piece) {
      starPolygon(rt.cosTable, t, piece, poly);
      polySetup(poly);
      fillFlatUnchained(poly, m, page, starColour(t));
    }
  }
}

}  // namespace mainpart
