// Slot 8, the rubber figures: soft textured figures, point masses joined by
// springs and covered with texture-mapped triangles, bounce about a framed
// arena; after 1610 frames a dancer on a stage is kicked by the music. The
// screen is drawn from a compose buffer by dirty rectangles, two pages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "formats/rubber_figure_format.h"
#include "mainpart/main_part.h"
#include "mainpart/polygon.h"
#include "runtime/player_access.h"

namespace mainpart {

constexpr int kRubberSlots = 8;
constexpr int kRubberFigures = 5;  // F0-F3, D0
constexpr uint32_t kRubberEnd = 2800;
constexpr int kRubberStepsPerFrame = 8;
constexpr int kRubberMaxCatchUp = 20;

// The figure file's records are the effect's own: points (16.16 positions
// in centred screen coordinates, velocities per step), spring types,
// springs and texels. The point and type indices are checked at load (a
// bad one breaks the spring), so the steps index without tests.
using RubberPoint = formats::FigurePoint;
using RubberSpringType = formats::FigureSpringType;
using RubberSpring = formats::FigureSpring;
using RubberTexel = formats::FigureTexel;
struct RubberBox {
  int32_t left, right, top, bottom;
};

enum RubberState : int32_t { kAbsent = 0, kPresent = 1, kAppearing = 2, kVanishing = -1 };

struct RubberFigure {
  uint32_t n = 0, s = 0, p = 0, t = 0;
  int32_t shown = 0;
  RubberPoint* points = nullptr;
  RubberSpring* springs = nullptr;
  RubberSpringType* types = nullptr;
  RubberTexel* texels = nullptr;  // null without a texture
  const uint32_t* triangles = nullptr;
  const uint8_t* texture = nullptr;  // 256 x 256, row r at r * 256
  RubberBox box{0, 0, 0, 0};
  std::array<RubberBox, 2> saved{};
  uint32_t drawn = 0;
  int32_t state = kAbsent;
};

// Where a figure file's bytes come from and its arrays go: `read` gives up
// to `bytes` of the file in order (fewer at its end), `allocate` zeroed
// memory (it does not return without).
struct RubberFigureSource {
  std::function<uint32_t(uint8_t* dest, uint32_t bytes)> read;
  std::function<uint8_t*(uint32_t bytes)> allocate;
};
// Reads a figure (*.FIG) into `f` (empty on entry). A damaged header leaves
// it empty; indices outside the figure are made harmless as the steps and
// the drawing need; a texture beyond 256 x 256 is cut off.
void readRubberFigure(const RubberFigureSource& source, RubberFigure& f);

// The arena (16.16) and the motion's constants.
struct RubberWorld {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t g = 0;
  int sf = 31, sc = 5;
};

// Entry (a, b) for 0 <= a <= b <= 64 at a * 65 + b: 131072 / sqrt(a^2 + b^2),
// rounded; (0, 0) is 131072.
using RubberLengthTable = std::array<uint32_t, 65 * 65>;
RubberLengthTable rubberLengthTable();

// The reciprocal length (16.16) of (dx, dy), 0 beyond 32 pixels a side.
uint32_t reciprocalLength(const RubberLengthTable& table, int32_t dx, int32_t dy);
// One step of every intact spring of the figure, then of every point; the
// figure's box is left in screen coordinates.
void stepSprings(RubberFigure& f, const RubberLengthTable& table);
void stepPoints(RubberFigure& f, const RubberWorld& w);

// The rows top ... bottom - 1 and bytes [first, last) of each plane a box
// covers, in 80-byte rows.
struct RubberRegion {
  int32_t top, bottom, first, last;
};
RubberRegion rubberRegion(const RubberBox& box);
RubberBox boxUnion(const RubberBox& a, const RubberBox& b);
// The box's region from the plane-separated compose buffer to the page,
// plane by plane (map mask 1, 2, 4, 8); and from the background back into
// the compose buffer.
void copyRegionToPage(pc::Machine& m, const uint8_t* compose, const RubberBox& box, uint32_t page);
void restoreRegion(uint8_t* compose, const uint8_t* background, const RubberBox& box);

// Draws the figure's first `shown` triangles into the plane-separated
// target (counter-clockwise ones only).
void drawFigure(const RubberFigure& f, uint8_t* target, Polygon& poly);

// The dancer's reaction to the music: a vertical kick of its arms every
// eighth row (alternating sides), its feet held to the floor, a kick of the
// feet on instrument 8 and of the hands on instrument 19.
struct RubberMusic {
  bool on = false;
  uint32_t nextBeat = 0;
  int32_t direction = 1;
  uint32_t lastBeat = 0, lastFoot = 0;
  std::array<uint8_t, 32> triggers{};
};
// Turned on at the stage change, at the music position order * 64 + row.
void startMusicReaction(RubberMusic& music, uint16_t position);
// Once before every simulation step; does nothing while off or without a
// player, and kicks no points of a dancer with fewer than 35.
void musicReaction(RubberMusic& music, runtime::PlayerAccess& player, RubberFigure& dancer,
                   const RubberWorld& world, uint32_t steps);

void rubberFigures(MainPart& part);

}  // namespace mainpart
