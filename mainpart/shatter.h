// Slot 3, the screen shatter: a white sheet breaks into 30 triangular
// shards that fly outward while each shrinks toward its own centre, over
// the picture loaded at the start of slot 2; the shards fade from white
// through red to black.
#pragma once

#include <array>
#include <cstdint>

#include "mainpart/main_part.h"
#include "mainpart/polygon.h"

namespace mainpart {

constexpr int kShards = 30;
constexpr uint32_t kShatterBlock = 64000 + 768;

// The shards' starting corners in pixels; together they tile the screen.
extern const std::array<std::array<PolyPoint, 3>, kShards> kShardCorners;

struct ShardVertex {
  int32_t x = 0, y = 0;    // 1/256 pixel
  int32_t vx = 0, vy = 0;  // 1/256 pixel a frame
};
struct Shard {
  std::array<ShardVertex, 3> v{};
  int32_t active = 0;
};
using ShardTable = std::array<Shard, kShards>;

// Positions from the corner table, velocities from the random generator
// (whose first state word this sets).
ShardTable launchShards(runtime::Random& rng);
// f steps of every shard, then each one drawn in colour 255 into the
// unchained page drawPage.
void moveAndDrawShards(pc::Machine& m, ShardTable& shards, Polygon& poly, uint32_t f,
                       uint32_t drawPage);
// Entry 255 of a palette one frame further: blue and green down first,
// then red.
void fadeShardColour(uint8_t* rgb);

// Slot 2, before the dots: the picture block under a mark the shatter
// releases.
void loadShatterPicture(MainPart& part);
// Slot 3.
void screenShatter(MainPart& part);

}  // namespace mainpart
