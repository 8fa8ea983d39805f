// Slot 5: the translucent cube in the 16-colour planar mode. Front faces go
// into the bit plane of their colour and the hidden faces of colour 1 into a
// third plane, so the back of the object shows through the front as a
// lighter tone. The object falls toward the viewer, bounces, turns and
// pulses; two yellow flashes hide its changes of shape.
#pragma once

#include <array>
#include <cstdint>

#include "mainpart/main_part.h"
#include "mainpart/polygon.h"
#include "runtime/object3d.h"

namespace mainpart {

constexpr int kCubeVertices = 74;
constexpr int kCubePyramidFaces = 48;
constexpr int kCubeFinerFaces = 96;
constexpr uint32_t kCubeFrames = 910;        // the effect ends after this many frames
constexpr uint32_t kCubeBounceFrames = 860;  // from here on the object drops out
constexpr uint32_t kCubePageBytes = 8000;    // one 16-colour page, per plane

// Entries 8 ... 15 are never shown (the attribute palette maps them above 15).
extern const std::array<uint8_t, 48> kCubePalette;
extern const std::array<runtime::Vec3, kCubeVertices> kCubeModel;

// Bouncing and turning, one step per display frame.
struct CubeMotion {
  int32_t z = 10000, vz = -1;  // depth; the object's z is a third of it
  int32_t y = -600, vy = 4;    // height
};
void stepCubeMotion(CubeMotion& motion, uint16_t angles[3], uint32_t elapsed);

// The working copy of the model with the face centres and the inner points
// pushed out by the pulse.
void pulseCubeModel(const runtime::CosTable& cos, uint16_t pulseAngle, runtime::Vec3* work);

// The pyramid cube (eight triangles a face) and the finer object (per face a
// ring of eight triangles round the centre and eight quadrilaterals round it).
std::array<runtime::Face3D, kCubePyramidFaces> pyramidCubeFaces();
std::array<runtime::Face3D, kCubeFinerFaces> finerCubeFaces();

// Both passes over a transformed, projected and marked object into the page.
void drawCubeObject(pc::Machine& m, Polygon& poly, const runtime::Object3D& object,
                    uint32_t drawPage);

// transformObject, projectObject, markVisibleFaces, then drawCubeObject.
void renderCubeObject(const runtime::CosTable& cos, pc::Machine& m, Polygon& poly,
                      runtime::Object3D& object, uint32_t drawPage);

// The state the frame hook shares with the loop.
struct CubeShape {
  runtime::Object3D* pyramid = nullptr;
  runtime::Object3D* finer = nullptr;
  runtime::Object3D* current = nullptr;
  runtime::Object3D* pending = nullptr;
};
// The hook's work at elapsed frame `e`: the flashes on entries 1 ... 7 of
// `palette` (queued for the retrace) and the changes of shape behind them.
void cubeHookStep(runtime::Runtime& rt, uint8_t* palette, CubeShape& shape, uint32_t e);

// The slot's entry.
void translucentCube(MainPart& part);

}  // namespace mainpart
