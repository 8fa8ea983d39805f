// Slots 10 and 12: the real-time morph. The set-up scrolls the interlude
// picture in, loads the eight portraits, their meshes and name panels and
// builds the sixteen blend tables while the picture stays on screen; the
// run, after the waves, fades the first portrait in from white and flows
// each portrait into the next by warping both onto one in-between mesh and
// cross-fading their colours through the tables.
#pragma once

#include <array>
#include <cstdint>

#include "formats/morph_format.h"
#include "mainpart/main_part.h"

namespace mainpart {

constexpr int kMorphPortraits = formats::kMorphPortraits;
constexpr int kMorphPoints = formats::kMorphPoints;
constexpr uint32_t kMorphWorkBytes = 192000;
constexpr uint32_t kMorphTextureBytes = 51200;
constexpr uint32_t kMorphNameBytes = formats::kMorphNameBytes;
constexpr uint32_t kMorphMeshBytes = kMorphPoints * 8;
constexpr uint8_t kMorphUncovered = 0x51;

using formats::kMorphMesh;
using formats::kMorphPolygons;
using formats::MorphPolygon;

// The half-way table and the mesh files are the morph format's own, shared
// with their generator.
using formats::buildHalfwayTable;
using formats::readMeshFile;
// t0 ... t14 from t15 (the half-way table), each rounded through it in
// the fixed order that builds every weight from two already built.
void deriveBlendTables(const std::array<uint8_t*, 16>& tables);

// The in-between mesh of step p: (a*(31-p) + b*(p+2)) / 33 per coordinate.
void inBetweenMesh(const int32_t* a, const int32_t* b, int p, int32_t* out);

struct Polygon;
// Portrait `texture` (256-byte rows, 256 rows readable) warped from its own
// mesh onto `between` into the plane-separated 64000-byte `dest`; pixels
// no polygon covers are colour 81.
void morphWarp(Polygon& poly, uint8_t* dest, const uint8_t* texture, const int32_t* between,
               const int32_t* own);
// Step p's cross-fade of the source warp a and the target warp b over the
// 232x200 area, B weighing (p + 1)/32.
void morphBlend(const std::array<const uint8_t*, 16>& tables, int p, const uint8_t* a,
                const uint8_t* b, uint8_t* out);

void morphSetUp(MainPart& part);
void morphRun(MainPart& part);

}  // namespace mainpart
