// The rubber figures' data: the two backgrounds FBACK.GI4 (the titled
// arena) and DBACK.GI4 (the stage), and the five spring-mesh figures
// F0-F3.FIG (lizard, bent tube, eyeball, hexagonal ring) and D0.FIG (the
// dancer). Both palettes share entries 192-255: the figures' colour ramps.
#pragma once

#include <array>
#include <vector>

#include "content/registry.h"

namespace content {

// A figure before it is written: points in centred pixels, springs between
// point indices, triangles (any winding: written counter-clockwise on
// screen), the texture (W x H bytes) and each point's texel.
struct RubberMesh {
  struct Point {
    float x, y;
  };
  std::vector<Point> points;
  std::vector<std::array<int, 2>> springs;
  std::vector<std::array<int, 3>> triangles;
  float vx = 0, vy = 0;  // pixels per step, every point alike
};

Bytes rubberFigureFile(const RubberMesh& mesh, int rampFirst, int kind);
RubberMesh rubberMesh(int figure);  // 0-3 the arena's figures, 4 the dancer
Bytes rubberBackground(bool stage);
void addRubber(Registry& registry);

}  // namespace content
