// Slot 7, the chrome plasma: a wrapping 100x100 wave field shown in polar
// coordinates through a precomputed cell-offset table, drifting one cell a
// frame in both directions; it fades in, fades to white on mark 0Ch and
// closes with a spinning, shrinking, darkening star.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/plasma_remap_format.h"
#include "mainpart/main_part.h"
#include "mainpart/polygon.h"

namespace mainpart {

constexpr int kPlasmaGrid = 100;  // cells a side; rows are angles, columns distances
constexpr uint32_t kPlasmaGridBytes = 4 * kPlasmaGrid * kPlasmaGrid;
constexpr uint32_t kPlasmaRemapBytes = formats::kRemapBytes;
static_assert(kPlasmaGrid == int(formats::kRemapGrid));
constexpr uint32_t kPlasmaOffsetBytes = 4 * 64000;
constexpr int kPlasmaFadeEnd = 320;
constexpr int kStarFrames = 210;

// Grids are 100 x 100 signed 32-bit heights, row-major.
using PlasmaCell = int32_t;

// The displayed colour of a height: its byte 2 with bit 7 set.
inline uint8_t plasmaColour(int32_t height) { return uint8_t(0x80 | (uint32_t(height) >> 16)); }

// One smoothing pass: rows and columns 1 ... 98 of dest get the sum of the
// eight neighbours in source / 8 (toward zero); the border keeps its values.
void smoothGrid(const PlasmaCell* source, PlasmaCell* dest);
// next = (four wrapped neighbours in current) / 2 - previous; the inner
// cells halve with an arithmetic shift, the border cells toward zero.
void waveStep(const PlasmaCell* previous, const PlasmaCell* current, PlasmaCell* next);
// Every row one column right, then every column one row down, wrapping.
void scrollGrid(PlasmaCell* grid);
// The starting field: two flat squares of opposite sign in current,
// smoothed six times (next is the scratch grid).
void seedGrid(PlasmaCell* current, PlasmaCell* next);
// entry (x, y) = (row * 100 + column) * 4 from the remap's byte pairs.
void buildCellOffsets(const uint8_t* remap, uint32_t* offsets);
// The four planes of the page (16000 bytes each) from the grid.
void drawPlasma(const uint8_t* grid, const uint32_t* offsets, uint8_t* planes);

// drawPlasma's work split so that a frame reads less memory: the offset
// table as 16-bit cell numbers (built once), and each frame the grid's
// displayed colours, one byte a cell, which fit the first-level cache
// where the grid does not.
struct PlasmaDrawing {
  // Offsets as buildCellOffsets makes them: a cell's first byte, so a
  // multiple of 4 below kPlasmaGridBytes.
  explicit PlasmaDrawing(const uint32_t* offsets);
  std::vector<uint16_t> cellOf;  // per pixel, offset / 4
  std::vector<uint8_t> colours;  // per cell, plasmaColour of its height
};
// The same bytes as drawPlasma with the offsets `d` was built from.
void drawPlasma(PlasmaDrawing& d, const PlasmaCell* grid, uint8_t* planes);

// The star at time t into polygons: the pentagon, then the five spikes.
void starPolygon(const runtime::CosTable& cos, uint32_t t, int piece, Polygon& poly);
inline uint8_t starColour(uint32_t t) { return uint8_t(14 + t / 3); }

void chromePlasma(MainPart& part);

}  // namespace mainpart
