// The rubber figures' data: the two backgrounds FBACK.GI4 (the titled
// arena) and DBACK.GI4 (the stage), and the five spring-mesh figures
// F0-F3.FIG (lizard, bent tube, eyeball, hexagonal ring) and D0.FIG (the
// dancer). Entries 192-255 of both palettes are the figures' colour ramps:
// one per arena figure on FBACK, the dancer's skin, dress, hair and gold on
// DBACK.
#pragma once

#include <array>
#include <vector>

#include "content/registry.h"

namespace content {

// Dancer points the music reaction moves: the feet, the hand whose two
// points the claps spread, and the wrists and elbows the beat kicks.
constexpr int kDancerLeftFoot = 20, kDancerRightFoot = 21;
constexpr int kDancerHandA = 33, kDancerHandB = 34;
constexpr int kDancerLeftWrist = 9, kDancerRightWrist = 10;
constexpr int kDancerRightElbow = 31, kDancerLeftElbow = 32;

// A figure before it is written: points in centred pixels at rest, springs
// between point indices with their rest length (10 or 15 pixels) and
// stiffness, triangles (any winding: written counter-clockwise on screen),
// and the texture's size. Each point's texel is its place in the figure's
// bounding box scaled to the texture (along the texture's rows when
// `textureAlong` is set: the lizard's length runs down its texture).
struct RubberMesh {
  struct Point {
    float x, y;
  };
  struct Spring {
    int a, b;
    int rest;           // pixels: 10 or 15
    bool soft = false;  // a joint: half the stiffness
  };
  std::vector<Point> points;
  std::vector<Spring> springs;
  std::vector<std::array<int, 3>> triangles;
  std::vector<int> parts;  // per triangle, what it paints (the dancer)
  int textureWidth = 0, textureHeight = 0;
  bool textureAlong = false;
  // Spring force per pixel of stretch (b, 16.16; joints get half) and the
  // damping factor d of every spring type.
  int32_t stiffness = 0x0C00;
  int32_t damping = 0;
  float vx = 0, vy = 0;  // pixels per step, every point alike
};

RubberMesh rubberMesh(int figure);  // 0-3 the arena's figures, 4 the dancer
// The figure file; `palette` (768 bytes, the background's) goes in as the
// figure's own, which the show reads past.
Bytes rubberFigureFile(const RubberMesh& mesh, int figure, const Bytes& palette);
Bytes rubberBackground(bool stage);
void addRubber(Registry& registry);

// A picture of the figure file at its starting place on the background file
// (a GI4): 64000 chunky pixels, then the background's palette. Empty when
// either file does not pass its reader.
Bytes rubberFigurePreview(const Bytes& figure, const Bytes& background);

}  // namespace content
