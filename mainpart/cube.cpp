// Slot 5, the translucent cube: motion, pulse, the two drawing passes, the
// flashes of the frame hook and the frame loop.
#include "mainpart/cube.h"

#include <algorithm>
#include <functional>

#include "runtime/vga_services.h"

namespace mainpart {

using runtime::Object3D;
using runtime::Vec3;

// Moves everything on by one display frame. The angles are 16-bit turns and wrap by themselves.
// The caller runs it once per elapsed frame, so the speed does not depend on how long drawing
// takes.
void stepCubeMotion(CubeMotion& mo, uint16_t angles[3], uint32_t elapsed) {
  angles[0] = uint16_t(angles[0] + 233);
  angles[1] = uint16_t(angles[1] + 531);
  angles[2] = uint16_t(angles[2] + 337);
  // A bounce turns the velocity without slowing it, so the object leaves
  // the near bound as fast as it arrived.
  mo.z += mo.vz;
  // A move past the bound is undone with the turned velocity. From the starting values, the 130th
  // step takes z from 1615 to 1485; vz becomes 130 and z returns to 1615. The velocity is not
  // reduced in that step.
  if (mo.z < 1500 || (mo.z > 100000 && mo.vz < 0)) {
    mo.vz = -mo.vz;
    mo.z += mo.vz;
  } else {
    mo.vz -= 1;
  }
  mo.y += mo.vy;
  // Here the velocity changes on a bounce as well. From -600 with vy 4, step 42 reaches 429, goes
  // back to 384 and leaves vy at -44; step 84 is again at -600 with vy 4, so the cycle repeats
  // exactly. From kCubeBounceFrames on, the bounds no longer hold and y runs away.
  if ((mo.y < -600 || mo.y > 400) && elapsed < kCubeBounceFrames) {
    mo.vy = -mo.vy;
    mo.y += mo.vy;
  }
  mo.vy += 1;
}

namespace {

// +400 becomes `out`, -400 becomes -out; other coordinates stay.
int32_t pushed(int32_t model, int32_t out) {
  if (model == 400) return out;
  if (model == -400) return -out;
  return model;
}

void pushRange(const Vec3* model, Vec3* work, int first, int last, int32_t out) {
  for (int i = first; i <= last; ++i)
    work[i] = {pushed(model[i].x, out), pushed(model[i].y, out), pushed(model[i].z, out)};
}

}  // namespace

// Rewrites only vertices 8 to 13 and 26 to 73; corners and edge midpoints must already be in
// `work`. It reads the constant model, since pushed coordinates would no longer match 400. The
// cosine is scaled by 2^30: at angle 0 the two rings and the centres stand at 650, 600 and 700,
// and at half a turn all are back at 400, a flat-faced cube.
void pulseCubeModel(const runtime::CosTable& cos, uint16_t pulseAngle, Vec3* work) {
  int32_t w = runtime::cosOf(cos, pulseAngle);
  const Vec3* model = kCubeModel.data();
  pushRange(model, work, 26, 49, 525 + runtime::mul30(w, 125));
  pushRange(model, work, 50, 73, 500 + runtime::mul30(w, 100));
  int32_t c = 550 + runtime::mul30(w, 150);
  work[8] = {c, 0, 0};
  work[9] = {-c, 0, 0};
  work[10] = {0, c, 0};
  work[11] = {0, -c, 0};
  work[12] = {0, 0, c};
  work[13] = {0, 0, -c};
}

namespace {

// Plane `plane` for reading and writing, then the polygon set into it.
void fillPlane(pc::Machine& m, Polygon& poly, uint32_t drawPage, uint8_t plane) {
  // A polygon that set-up rejects leaves the plane registers untouched. Otherwise plane 2, for
  // example, is read through map 2 and written through mask 4.
  if (!polySetup(poly)) return;
  runtime::writeGraphics(m, 0x04, plane);
  runtime::writeSequencer(m, 0x02, uint8_t(1u << plane));
  fillBitPlane(poly, m, drawPage);
}

}  // namespace

// Needs the screen points and visible flags already filled in. Visible faces of colour 1 go into
// plane 0 and colour 2 into plane 1, so the pixel value tells which front face is there and, by
// adding 4, whether the far side lies behind it.
void drawCubeObject(pc::Machine& m, Polygon& poly, const Object3D& object, uint32_t drawPage) {
  poly.polyTextured = 0;
  for (int i = 0; i < object.faceCount; ++i) {
    const runtime::Face3D& f = object.faces[i];
    // Colour 0 means no face here; without the test, colour - 1 would give plane 255.
    if (f.colour == 0 || !f.visible) continue;
    poly.polyCount = f.vertexCount;
    for (int k = 0; k < f.vertexCount; ++k) {
      runtime::Point2 p = object.screen[f.vertices[k]];
      poly.polyScreen[k] = {p.x, p.y};
    }
    fillPlane(m, poly, drawPage, uint8_t(f.colour - 1));
  }
  // Hidden faces of colour 1, listed backwards so that the rasteriser does
  // not cull them, go into plane 2: the glass's far side.
  for (int i = 0; i < object.faceCount; ++i) {
    const runtime::Face3D& f = object.faces[i];
    if (f.colour != 1 || f.visible) continue;
    poly.polyCount = f.vertexCount;
    for (int k = 0; k < f.vertexCount; ++k) {
      runtime::Point2 p = object.screen[f.vertices[f.vertexCount - 1 - k]];
      poly.polyScreen[k] = {p.x, p.y};
    }
    fillPlane(m, poly, drawPage, 2);
  }
  // Back to reading plane 0, with set/reset disabled on all planes, so later writes take their
  // data from the processor again.
  runtime::writeGraphics(m, 0x04, 0);
  runtime::writeGraphics(m, 0x01, 0);
}

void renderCubeObject(const runtime::CosTable& cos, pc::Machine& m, Polygon& poly, Object3D& object,
                      uint32_t drawPage) {
  // The order matters: projection works on the transformed points, and drawing reads the screen
  // points and flags left by the steps before it.
  runtime::transformObject(cos, object);
  runtime::projectObject(object);
  runtime::markVisibleFaces(object);
  drawCubeObject(m, poly, object, drawPage);
}

void cubeHookStep(runtime::Runtime& rt, uint8_t* palette, CubeShape& shape, uint32_t e) {
  uint8_t* entries = palette + 3;  // entries 1 ... 7
  // Folds the second flash onto the first: frame 600 becomes phase 300 and frame 733 becomes 433.
  // Between the flashes no branch applies and the palette rests.
  uint32_t phase = e >= 600 ? e - 300 : e;
  if (phase >= 300 && phase <= 363) {
    runtime::stepToColour(7, entries, entries, 63, 63, 0);
    rt.timer.queuePalette(entries, 1, 7);
  } else if (phase >= 370 && phase <= 433) {
    runtime::stepToPalette(7, entries, entries, kCubePalette.data() + 3);
    rt.timer.queuePalette(entries, 1, 7);
  }
  // The changes of shape come once the screen is all yellow.
  if (e >= 364 && shape.current == shape.pyramid) shape.pending = shape.finer;
  // Face 1 is a quadrilateral until this has run, so the change is made once. Dropping the fourth
  // vertex opens a triangular gap in each outer face.
  if (e >= 664 && shape.finer->faces[1].vertexCount == 4)
    for (int i = 0; i < shape.finer->faceCount; ++i) shape.finer->faces[i].vertexCount = 3;
}

namespace {

const char kCubeMemory[] = "Memoria en CUBO";

// Puts the saved frame hook back however the effect ends.
struct HookGuard {
  runtime::FrameTimer& timer;
  std::function<void()> saved;
  ~HookGuard() { timer.frameHook = saved; }
};

}  // namespace

void translucentCube(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  runtime::MemoryMark mark = rt.markMemory();
  rt.pollPlayer(runtime::kCatchUpPolls);

  runtime::setPlanar16(m);
  runtime::setPalette(m, 0, 16, kCubePalette.data());
  std::copy(kCubePalette.begin(), kCubePalette.begin() + 24, part.palette.begin());

  std::array<uint16_t, 3> angles{};
  std::array<int32_t, 3> position{};
  auto pyramidFaces = pyramidCubeFaces();
  auto finerFaces = finerCubeFaces();
  Object3D pyramid, finer;
  pyramid.faceCount = kCubePyramidFaces;
  pyramid.faces = pyramidFaces.data();
  finer.faceCount = kCubeFinerFaces;
  finer.faces = finerFaces.data();
  // Both objects share one set of angles, one position and, below, one vertex copy, so the change
  // of shape carries the motion on without a jump.
  for (Object3D* o : {&pyramid, &finer}) {
    o->angles = angles.data();
    o->position = position.data();
    o->vertexCount = kCubeVertices;
  }
  if (!runtime::allocObjectArrays(m, rt.memory, finer) ||
      !runtime::allocObjectArrays(m, rt.memory, pyramid))
    rt.panic(kCubeMemory);
  runtime::clearVideo(m, 0, 65536);

  uint32_t workLinear = rt.allocOrPanic(kCubeVertices * sizeof(Vec3), kCubeMemory);
  Vec3* work = reinterpret_cast<Vec3*>(rt.ram(workLinear, kCubeVertices * sizeof(Vec3)));
  std::copy(kCubeModel.begin(), kCubeModel.end(), work);
  pyramid.model = finer.model = work;

  rt.pollPlayer(runtime::kCatchUpPolls);
  CubeMotion motion;
  uint16_t pulseAngle = 0;
  uint32_t elapsed = 0;
  CubeShape shape{&pyramid, &finer, &pyramid, nullptr};
  uint32_t drawPage = 0;
  Polygon poly;
  {
    // Saves the old hook before the new one replaces it. The new hook refers to locals of this
    // function, so it has to be gone before they are.
    HookGuard guard{rt.timer, rt.timer.frameHook};
    uint8_t* palette = part.palette.data();
    rt.timer.frameHook = [&rt, palette, &shape, &elapsed] {
      cubeHookStep(rt, palette, shape, elapsed);
    };
    while (rt.stopKey == runtime::kStopNone && elapsed < kCubeFrames) {
      rt.pollPlayer(6);
      uint32_t f = rt.waitFrames(1);
      elapsed += f;
      // Three pages are used in turn, at 0, 8000 and 16000. The new start address takes effect
      // only at a retrace, so the page now cleared is neither the one just chosen nor the one
      // shown before it.
      runtime::setStartAddress(m, uint16_t(drawPage));  // the page drawn last time
      drawPage += kCubePageBytes;
      if (drawPage == 3 * kCubePageBytes) drawPage = 0;
      runtime::clearVideo(m, drawPage, kCubePageBytes);

      position[1] = motion.y;
      position[2] = motion.z / 3;
      pulseCubeModel(rt.cosTable, pulseAngle, work);
      if (shape.pending) {
        shape.current = shape.pending;
        shape.pending = nullptr;
      }
      renderCubeObject(rt.cosTable, m, poly, *shape.current, drawPage);

      // After a slow frame with f = 3 the motion takes three steps and the pulse moves by 279,
      // keeping pace with elapsed.
      for (uint32_t i = 0; i < f; ++i) stepCubeMotion(motion, angles.data(), elapsed);
      pulseAngle = uint16_t(pulseAngle + 93 * f);
    }
  }
  rt.releaseMemory(mark);
}

}  // namespace mainpart
