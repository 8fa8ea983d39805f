// The polygon scan converter the main part's effects share: the caller fills
// the vertex list (centred coordinates: column = x + 160, row = y + 100),
// polySetup clips against the 320x200 screen and builds the left and right
// edge of every scan line (and the texture position along both edges), and
// one fill walks that table. A polygon is drawn only when its vertices run
// down the left side from the top vertex (counter-clockwise as displayed),
// so back faces cull themselves.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace mainpart {

constexpr int kPolyMaxVertices = 20;  // this many or more: skipped
constexpr int kPolyTableRows = 200;

struct PolyPoint {
  int16_t x = 0;
  int16_t y = 0;
};

struct PolyTexEdge {
  int32_t u = 0, v = 0;    // 16.16 at the x_a end
  int32_t du = 0, dv = 0;  // 16.16 per pixel
};

// One polygon at a time; an effect owns one of these for its whole run.
struct Polygon {
  uint32_t polyCount = 0;
  std::array<PolyPoint, 2 * kPolyMaxVertices> polyScreen{};
  std::array<PolyPoint, 2 * kPolyMaxVertices> polyTexture{};  // (u, v) as x, y; 0 ... 255
  uint8_t polyTextured = 0;
  // The plane-separated 320x200 buffer fillTexturedPlanar writes (four
  // blocks of 16000 bytes) and the 256x256 texture it reads (byte v*256+u).
  uint8_t* polyTarget = nullptr;
  const uint8_t* texture = nullptr;

  // Bounds after polySetup; the y bounds clamped to -100 ... 100.
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  // Scan lines of the edge tables (rows minY ... maxY - 1); the fills count
  // it down, so every set-up serves one fill.
  int32_t polyRows = 0;
  std::array<int16_t, kPolyTableRows> spanA{};  // x_a: the forward walk
  std::array<int16_t, kPolyTableRows> spanB{};  // x_b: the backward walk (span x_a ... x_b - 1)
  std::array<PolyTexEdge, kPolyTableRows> texEdge{};

  // Working copies: the vertex list rotated to the top vertex.
  std::array<PolyPoint, kPolyMaxVertices> forward{}, backward{};
  std::array<PolyPoint, kPolyMaxVertices> texForward{}, texBackward{};
};

// Bounds, rejection and edge tables. False when the polygon was skipped
// (3 > count or count >= 20, or wholly off one side of the screen); polyRows
// is then 0 and a fill draws nothing.
bool polySetup(Polygon& poly);

// Texture-mapped into polyTarget (needs polyTextured at polySetup).
void fillTexturedPlanar(Polygon& poly);
// Flat colour into unchained VGA memory at page drawPage, four pixels a
// byte through the latches.
void fillFlatUnchained(Polygon& poly, pc::Machine& m, uint32_t drawPage, uint8_t colour);
// Sets the polygon's bits in one plane of the 16-colour screen (40 bytes a
// row) at page drawPage; the caller selects the plane written (map mask)
// and read (read map) beforehand.
void fillBitPlane(Polygon& poly, pc::Machine& m, uint32_t drawPage);

}  // namespace mainpart
