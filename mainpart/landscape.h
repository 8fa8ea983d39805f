// Slot 4: the voxel landscape flight. A ray per screen column is marched
// over a 1024x1024 height map and its colour map (both unpacked in place
// into one block), drawn bottom-up into an unchained page with a tilting
// horizon. The camera follows four path curves or, once a steering key is
// pressed, the keyboard; mark 6 fades the palette out and ends the flight.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/landscape_curve.h"
#include "formats/landscape_map_format.h"
#include "mainpart/main_part.h"
#include "runtime/cos_table.h"

namespace mainpart {

// The path curves' format and evaluation are shared with their generator.
using formats::evalCurve;
using formats::kSegmentBytes;
using formats::PathCurve;
using formats::PathSegment;
using formats::readLe32;

using formats::kLandBlock;  // both maps and 100 bytes to spare
using formats::kLandColourOffset;
using formats::kLandMapBytes;
constexpr int kProjectionRows = 160;
// A ray's 160 samples in five groups of 32, each group stepping further.
constexpr int kLandStepGroups[5] = {1, 2, 3, 4, 6};
constexpr int kLandRows = 200;        // rows of the page
constexpr int kLandPageColumns = 80;  // bytes of an unchained row
constexpr int kLandBelowHorizonLine = 120;
constexpr uint32_t kProjectionBlock = 0x10000;
constexpr int kLandRollLimit = 2000;
constexpr int kLandPitchLimit = 3000;
constexpr int kLandSpeed = 30;
constexpr uint8_t kLandSky = 6;
constexpr uint8_t kLandBelowHorizon = 35;
constexpr uint8_t kLandOpening = 69;

// The steering keys in the order of the key counters (keyDown indices).
enum LandKey { kKeyPgUp, kKeyPgDn, kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kLandKeys };
constexpr std::array<uint8_t, kLandKeys> kLandKeyIndex = {0xC9, 0xD1, 0xCB, 0xCD, 0xC8, 0xD0};
constexpr uint8_t kKeyD = 0x20;
constexpr uint8_t kKeyA = 0x1E;

enum LandCurve { kCurveX, kCurveY, kCurveH, kCurveA };

struct LandCamera {
  uint32_t x = 0, y = 0;  // one map cell = 2^22, wrapping
  int32_t heading = 16384;
  int32_t roll = 0, lastRoll = 0;
  int32_t pitch = 0, lastPitch = 0;
  int32_t heightOffset = 0;
  int32_t maxHeightOffset = 255;  // 255 - the highest height in the map
  int32_t speed = kLandSpeed;
  bool autopilot = true;
  bool detail = true;
  uint32_t pathTime = 0;
};

// d(s) of ray sample s: the distance term of the projection.
int projectionDistance(int s);
// 160 rows x 256 bytes: the line of height index i seen at sample s, 0 when
// it falls outside the 256-line projection space.
void buildProjection(uint8_t* table);

// The camera step of one loop iteration, `frames` display frames after the
// previous one.
void moveAutopilot(LandCamera& cam, std::array<PathCurve, 4>& curves, uint32_t frames);
void moveManual(LandCamera& cam, const runtime::CosTable& cos, uint32_t frames);
// Applies and uses up the key counts; any count hands the camera to the
// keyboard.
void steer(LandCamera& cam, std::array<uint8_t, kLandKeys>& counts);

// Horizon lines at the left and right edge of the screen.
struct Horizon {
  int left = 0, right = 0;
};
Horizon horizonFor(const runtime::CosTable& cos, int32_t roll, int32_t pitch);

// What one frame is drawn from.
struct LandView {
  const uint8_t* heights = nullptr;  // 1024 x 1024
  const uint8_t* colours = nullptr;  // 1024 x 1024
  const uint8_t* projection = nullptr;
};
// The 200 colours of one column, top row first, given its first sample
// position, direction, horizon line and the height offset. Rows the column
// does not reach keep what they held.
void renderColumn(const LandView& view, uint32_t x, uint32_t y, int32_t dx, int32_t dy, int h0,
                  int32_t heightOffset, uint8_t* rows);

// Where the frame renderer keeps map cell (cx, cy), 0 ... 1023 each: the
// maps in tiles of 4 x 16 cells, one cache line of bytes, the tiles in rows.
// A ray's samples and its neighbours' fall into fewer lines than in rows of
// the map, and the samples' heights are read apart from the colours, which
// only the samples that show need.
inline uint32_t landTileIndex(uint32_t cx, uint32_t cy) {
  return (cy >> 4) << 14 | (cx >> 2) << 6 | (cy & 15) << 2 | (cx & 3);
}

// The maps as the frame renderer reads them, built once the maps are
// loaded: heights and colours in tiles (landTileIndex); the projection
// turned over, a row of the 160 samples for each height index, so that the
// samples of a column at much the same height read the same few cache
// lines; the host buffers a pass is drawn into.
struct LandDrawing {
  static constexpr int kColumnBytes = 224;  // 200 lines and room for 8-byte stores
  explicit LandDrawing(const LandView& view);
  // Points heightRows at the rows for this offset.
  void useHeightOffset(int32_t heightOffset);

  std::vector<uint8_t> heights;  // tiled, landTileIndex
  std::vector<uint8_t> colours;  // tiled likewise
  // [(i + 256) * 256 + s] for height index i = -256 ... 511: the projection
  // of sample s at i held to 0 ... 255, so that an offset moves a pointer.
  std::vector<uint8_t> projectionByHeight;
  // [height * 256 + s]: the projection of height + offset, held to 0 ... 255.
  const uint8_t* heightRows;
  int32_t heightOffset;
  std::vector<uint8_t> columns;  // 80 columns of kColumnBytes, bottom line first
  std::vector<uint8_t> page;     // the pass's 200 rows of 80 bytes
};

// The code that draws the packed columns: plain C++, or SSE2 where the
// compiler targets it. Both give the same bytes.
enum class ColumnCode { kPortable, kSse2 };
#if defined(__SSE2__)
constexpr ColumnCode kFastestColumnCode = ColumnCode::kSse2;
#else
constexpr ColumnCode kFastestColumnCode = ColumnCode::kPortable;
#endif

// renderColumn over the packed maps into a bottom-up column: column[j] is
// line h0 + 1 + j, that is row 199 - j, for h0 in 0 ... 55 as horizonFor
// gives. Every one of the 200 lines is written, the sky where nothing
// reaches; returns how many lines from the bottom are not sky.
int drawPackedColumn(LandDrawing& d, uint32_t x, uint32_t y, int32_t dx, int32_t dy, int h0,
                     int32_t heightOffset, uint8_t* column, ColumnCode code = kFastestColumnCode);
// Rows first .. 199 of the page from 80 such columns.
void columnsToRows(const uint8_t* columns, int first, uint8_t* page,
                   ColumnCode code = kFastestColumnCode);
// Fills the page with the sky and draws every column (two passes of half
// columns in detail mode) through the map mask.
void renderLandscape(pc::Machine& m, const runtime::CosTable& cos, LandDrawing& d,
                     const LandCamera& cam, uint32_t page);

// The slot's entry.
void landscape(MainPart& part);

}  // namespace mainpart
