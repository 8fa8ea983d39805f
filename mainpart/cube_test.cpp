/*
 * Tests the cube effect from its arithmetic up to a full run. The first tests call the motion
 * step, the pulse and the face tables directly, with no emulated machine behind them. The CubePose
 * tests hang two objects on one shared set of angles, position and working vertices; those that
 * draw or mark faces call pose() first and then read back visibility flags or video planes. The
 * last two tests run the whole effect on the fixture and judge it by the recorded frames, the
 * memory marks and the state of the VGA afterwards.
 */
#include "mainpart/cube.h"

#include <gtest/gtest.h>

#include "mainpart/effect_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

using runtime::Face3D;
using runtime::Object3D;
using runtime::Vec3;
using testing::EffectFixture;

// One step from before to after, where elapsed is the frame number that decides whether the floor
// and ceiling still hold.
struct MotionCase {
  const char* what;
  CubeMotion before;
  uint32_t elapsed;
  CubeMotion after;
};

TEST(CubeMotion, BouncesTurnTheVelocityWithoutSlowingItAndStopAt860) {
  // A step that would cross a bound turns the velocity and leaves the position alone. In depth,
  // 1501 - 5 = 1496 is below 1500, so z stays 1501 and vz becomes 5 without the usual loss of one.
  // In height, 398 + 5 = 403 is past 400, so y stays 398, vy turns to -5 and the step's usual gain
  // of one makes it -4.
  const MotionCase cases[] = {
      {"falling toward the viewer speeds up", {10000, -1, 0, 0}, 1, {9999, -2, 0, 1}},
      {"below 1500 the depth turns, unslowed", {1501, -5, 0, 0}, 1, {1501, 5, 0, 1}},
      {"leaving the near bound slows by one", {1501, 5, 0, 0}, 1, {1506, 4, 0, 1}},
      {"far out and still coming back turns", {100004, -1, 0, 0}, 1, {100004, 1, 0, 1}},
      {"far out and going away goes on", {100004, 3, 0, 0}, 1, {100007, 2, 0, 1}},
      {"the floor turns the height", {5000, 0, 398, 5}, 859, {5000, -1, 398, -4}},
      {"the ceiling turns the height", {5000, 0, -598, -5}, 859, {5000, -1, -598, 6}},
      {"from frame 860 on it falls through", {5000, 0, 398, 5}, 860, {5000, -1, 403, 6}},
      {"on the bound itself nothing turns", {5000, 0, 395, 5}, 1, {5000, -1, 400, 6}},
  };
  for (const MotionCase& c : cases) {
    CubeMotion mo = c.before;
    // The angles advance by 233, 531 and 337 whatever the motion does. The first and last start
    // close to the top so that they wrap in 16 bits: 65500 + 233 = 65733 becomes 197, and 65535 +
    // 337 becomes 336.
    uint16_t angles[3] = {65500, 0, 65535};
    stepCubeMotion(mo, angles, c.elapsed);
    EXPECT_EQ(mo.z, c.after.z) << c.what;
    EXPECT_EQ(mo.vz, c.after.vz) << c.what;
    EXPECT_EQ(mo.y, c.after.y) << c.what;
    EXPECT_EQ(mo.vy, c.after.vy) << c.what;
    EXPECT_EQ(angles[0], 197) << c.what;
    EXPECT_EQ(angles[1], 531) << c.what;
    EXPECT_EQ(angles[2], 336) << c.what;
  }
}

TEST(CubePulse, PushesOnlyTheFaceCoordinatesOfTheInnerPointsAndCentres) {
  runtime::CosTable cos;
  runtime::buildCosTable(cos);
  std::array<Vec3, kCubeVertices> work = kCubeModel;
  pulseCubeModel(cos, 0, work.data());  // w = 1: fully out
  // Of the first 26 points only 8 to 13, the centres of the six sides, may move. The corners and
  // edge points are shared between sides, so moving one would bend its neighbours.
  for (int i = 0; i < 26; ++i)
    if (i < 8 || i > 13) {
      EXPECT_EQ(work[i], kCubeModel[i]) << i;
    }
  EXPECT_EQ(work[9], (Vec3{-700, 0, 0}));
  EXPECT_EQ(work[12], (Vec3{0, 0, 700}));
  EXPECT_EQ(work[13], (Vec3{0, 0, -700}));
  EXPECT_EQ(work[28], (Vec3{650, -150, -150}));
  EXPECT_EQ(work[39], (Vec3{-150, -650, 150}));
  EXPECT_EQ(work[55], (Vec3{-600, -200, 0}));
  EXPECT_EQ(work[73], (Vec3{-200, 600, 0}));
  // Half a turn later everything lies back on the faces, whatever the
  // pulse did to the working copy before.
  pulseCubeModel(cos, 32768, work.data());
  for (int i = 0; i < kCubeVertices; ++i) EXPECT_EQ(work[i], kCubeModel[i]) << i;
}

TEST(CubeFaces, RingsWrapAndColoursAlternate) {
  auto pyramid = pyramidCubeFaces();
  auto finer = finerCubeFaces();
  struct Expect {
    const Face3D& face;
    uint8_t colour;
    std::vector<int32_t> vertices;
  };
  // Each side is a ring of eight segments around its centre. The pyramid has one triangle per
  // segment, and entry 7 closes the ring by going from 17 back to 0. The finer table has an inner
  // triangle and an outer quad per segment, so entries 14 and 15 close the first side. The two
  // parts of a segment differ in colour, and the next segment swaps them.
  const Expect cases[] = {
      {pyramid[0], 1, {0, 14, 8}},     {pyramid[1], 2, {14, 1, 8}},
      {pyramid[7], 2, {17, 0, 8}},     {pyramid[47], 2, {22, 0, 10}},
      {finer[0], 1, {26, 50, 8}},      {finer[1], 2, {0, 14, 50, 26}},
      {finer[2], 2, {50, 27, 8}},      {finer[3], 1, {14, 1, 27, 50}},
      {finer[14], 2, {53, 26, 8}},     {finer[15], 1, {17, 0, 26, 53}},
      {finer[95], 1, {22, 0, 34, 72}},
  };
  for (const Expect& c : cases) {
    EXPECT_EQ(c.face.colour, c.colour);
    // Stops here on a wrong corner count, so that the loop below compares only corners the face
    // has.
    ASSERT_EQ(c.face.vertexCount, c.vertices.size());
    for (size_t k = 0; k < c.vertices.size(); ++k) EXPECT_EQ(c.face.vertices[k], c.vertices[k]);
  }
}

// The object at a pose, projected and marked, on a 16-colour screen.
class CubePose : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::setPlanar16(fx.m());
    runtime::clearVideo(fx.m(), 0, 65536);
    pyramid.faces = pyramidFaces.data();
    pyramid.faceCount = kCubePyramidFaces;
    finer.faces = finerFaces.data();
    finer.faceCount = kCubeFinerFaces;
    // Both objects point at the same fixture members, so one pose() call moves them together. The
    // arrays must stay where they are for as long as the objects are used.
    for (Object3D* o : {&pyramid, &finer}) {
      o->angles = angles.data();
      o->position = position.data();
      o->vertexCount = kCubeVertices;
      o->model = work.data();
      ASSERT_TRUE(runtime::allocObjectArrays(fx.m(), fx.rt().memory, *o));
    }
  }
  // Writes into the arrays the objects already point to, so no pointer needs setting again. The
  // vertices are pulsed afresh from the model, and earlier poses leave no trace.
  void pose(uint16_t a0, uint16_t a1, uint16_t a2, uint16_t pulse, int32_t y, int32_t z) {
    angles = {a0, a1, a2};
    position = {0, y, z};
    pulseCubeModel(fx.rt().cosTable, pulse, work.data());
  }
  // The pixel values (plane bits) of the page.
  std::array<int, 8> histogram(uint32_t page) {
    // Each byte offset holds eight pixels, bit 7 leftmost, and plane p supplies bit p of the
    // pixel's value. Values stay below 8 as long as plane 3 is empty.
    std::array<int, 8> h{};
    for (uint32_t byte = 0; byte < kCubePageBytes; ++byte)
      for (int bit = 0; bit < 8; ++bit) {
        int v = 0;
        for (int p = 0; p < 4; ++p)
          v |= ((fx.m().vga().plane(p, page + byte) >> (7 - bit)) & 1) << p;
        EXPECT_LT(v, 8);
        // The mask keeps the index inside the array even when the expectation above has failed,
        // since that does not stop the test.
        ++h[v & 7];
      }
    return h;
  }

  EffectFixture fx;
  std::array<uint16_t, 3> angles{};
  std::array<int32_t, 3> position{};
  std::array<Vec3, kCubeVertices> work = kCubeModel;
  std::array<Face3D, kCubePyramidFaces> pyramidFaces = pyramidCubeFaces();
  std::array<Face3D, kCubeFinerFaces> finerFaces = finerCubeFaces();
  Object3D pyramid, finer;
  Polygon poly;
};

struct Pose {
  uint16_t a0, a1, a2;
};
const Pose kPoses[] = {{0, 0, 0}, {5000, 9000, 700}, {40000, 1234, 22222}, {12000, 60000, 31000}};

TEST_F(CubePose, EveryTriangleOfAFlatFaceAgreesAndOppositeFacesDisagree) {
  for (const Pose& p : kPoses) {
    pose(p.a0, p.a1, p.a2, 32768, 0, 3000);  // the pulse at its lowest: a plain cube
    for (Object3D* o : {&pyramid, &finer}) {
      runtime::transformObject(fx.rt().cosTable, *o);
      runtime::projectObject(*o);
      runtime::markVisibleFaces(*o);
      // The entries of one side lie together in the table, 8 for the pyramid and 16 for the finer
      // object.
      int perFace = o->faceCount / 6;
      std::array<int, 6> shown{};
      for (int face = 0; face < 6; ++face) {
        int seen = 0;
        for (int i = 0; i < perFace; ++i) seen += o->faces[face * perFace + i].visible;
        EXPECT_TRUE(seen == 0 || seen == perFace) << p.a0 << " face " << face << ": " << seen;
        shown[face] = seen != 0;
      }
      // Faces in table order: +x, -x, +z, -y, -z, +y. Seen in perspective
      // both faces of a pair can be turned away, never both toward us.
      EXPECT_FALSE(shown[0] && shown[1]) << p.a0;
      EXPECT_FALSE(shown[2] && shown[4]) << p.a0;
      EXPECT_FALSE(shown[3] && shown[5]) << p.a0;
      EXPECT_TRUE(shown[2] || shown[4]) << p.a0;
    }
  }
}

TEST_F(CubePose, FrontFacesTileTheirPlanesAndTheBackShowsThroughAsALighterTone) {
  for (const Pose& p : kPoses) {
    for (Object3D* o : {&pyramid, &finer}) {
      runtime::clearVideo(fx.m(), 8000, kCubePageBytes);
      pose(p.a0, p.a1, p.a2, 10000, 0, 3000);
      renderCubeObject(fx.rt().cosTable, fx.m(), poly, *o, 8000);
      // Bits 0 and 1 are the two front colours and bit 2 is the back. So 5 and 6 are a front
      // colour with the back behind it, 3 and 7 are pixels that both front colours reached, and 4
      // is back with no front over it.
      std::array<int, 8> h = histogram(8000);
      // Front faces of the two colours share their edges, so 3 and 7 show at
      // most where a face seen edge-on rounds to the wrong side; the back
      // lies within the front's outline.
      int object = h[1] + h[2] + h[5] + h[6];
      EXPECT_LE(h[3] + h[7], object / 1000) << p.a0;
      EXPECT_GT(h[1], 500) << p.a0;
      EXPECT_GT(h[2], 500) << p.a0;
      EXPECT_GT(h[5] + h[6], 500) << p.a0;
      EXPECT_LT(h[4], object / 100) << p.a0;
      // Read map select and enable set/reset must be 0 again. Left otherwise, later reads would
      // come from another plane, or later writes would take set/reset values instead of the data
      // written.
      EXPECT_EQ(fx.m().vga().graphicsRegister(0x04), 0);
      EXPECT_EQ(fx.m().vga().graphicsRegister(0x01), 0);
    }
  }
}

TEST_F(CubePose, TooNearTheVertexClampStillDrawsOnlyTheScreen) {
  // Nearer than the projection's 260 and off to the side: everything is
  // clipped to the page and nothing lands on the next one.
  runtime::clearVideo(fx.m(), 0, 65536);
  pose(3000, 100, 9000, 0, 350, 300);
  renderCubeObject(fx.rt().cosTable, fx.m(), poly, finer, 8000);
  // The page drawn to is bytes 8000 to 15999, so the ranges after and before it must both still be
  // zero in every plane.
  for (uint32_t o = 16000; o < 24000; ++o)
    for (int pl = 0; pl < 4; ++pl) ASSERT_EQ(fx.m().vga().plane(pl, o), 0) << o;
  for (uint32_t o = 0; o < 8000; ++o)
    for (int pl = 0; pl < 4; ++pl) ASSERT_EQ(fx.m().vga().plane(pl, o), 0) << o;
}

TEST_F(CubePose, TheHookFlashesYellowAndChangesShapeBehindTheFlashes) {
  std::array<uint8_t, 768> palette{};
  std::copy(kCubePalette.begin(), kCubePalette.begin() + 24, palette.begin());
  CubeShape shape{&pyramid, &finer, &pyramid, nullptr};
  // Calls the hook once per frame number with no main loop running, so the test itself has to take
  // up the pending shape.
  for (uint32_t e = 0; e < 910; ++e) {
    cubeHookStep(fx.rt(), palette.data(), shape, e);
    bool yellow = true, effect = true;
    // Starts at colour 1, because colour 0 must stay black even while the other seven flash.
    for (int i = 3; i < 24; i += 3) {
      yellow &= palette[i] == 63 && palette[i + 1] == 63 && palette[i + 2] == 0;
      effect &= std::equal(palette.begin() + i, palette.begin() + i + 3, kCubePalette.begin() + i);
    }
    EXPECT_EQ(palette[0] | palette[1] | palette[2], 0) << e;
    if (e == 299 || e == 599 || e == 433 || e == 733 || e == 909) {
      EXPECT_TRUE(effect) << e;
    }
    if (e == 363 || e == 663) {
      EXPECT_TRUE(yellow) << e;
    }
    if (e == 363) {
      EXPECT_EQ(shape.pending, nullptr);
    }
    if (e == 364) {
      EXPECT_EQ(shape.pending, &finer);
      shape.current = &finer;  // the loop takes it up
      shape.pending = nullptr;
    }
    // The change is offered in one frame only; a hook that offered it again would leave pending
    // set here.
    if (e == 365) {
      EXPECT_EQ(shape.pending, nullptr);
    }
    // Entry 1 is one of the outer quads. From frame 664, just after the second yellow peak, it has
    // three corners. The table is changed in place, which does not reach other tests because each
    // gets a new fixture.
    EXPECT_EQ(finer.faces[1].vertexCount, e < 664 ? 4 : 3) << e;
  }
  for (int i = 0; i < kCubeFinerFaces; ++i) EXPECT_EQ(finer.faces[i].vertexCount, 3);
}

TEST(CubeEffect, RunsItsFramesWithoutAPlayerAndLeavesTheLastFrameDropped) {
  EffectFixture fx;
  runtime::MemoryMark before = fx.rt().markMemory();
  int outerHook = 0;
  // A hook of the test's own, installed first, to find out at the end whether the effect puts back
  // what it replaced.
  fx.rt().timer.frameHook = [&outerHook] { ++outerHook; };
  size_t first = fx.recorder.frames.size();
  translucentCube(*fx.part);
  size_t shown = fx.recorder.frames.size() - first;
  EXPECT_GE(shown, kCubeFrames);
  EXPECT_LT(shown, kCubeFrames + 10);
  EXPECT_EQ(fx.rt().stopKey, runtime::kStopNone);
  EXPECT_EQ(fx.rt().markMemory().low, before.low);
  EXPECT_EQ(fx.rt().markMemory().high, before.high);
  EXPECT_EQ(fx.m().vga().mode(), 0x0D);
  // Both flashes reached the DAC, and the effect's palette is back at the end.
  int yellowFrames = 0;
  for (size_t i = first; i < fx.recorder.frames.size(); ++i) {
    const std::vector<uint8_t>& dac = fx.recorder.frames[i].dac;
    // Bytes 3 to 5 are colour 1. The size is checked first so that a frame without a full palette
    // is not indexed.
    if (dac.size() == 768 && dac[3] == 63 && dac[4] == 63 && dac[5] == 0) ++yellowFrames;
  }
  EXPECT_GT(yellowFrames, 2);
  EXPECT_LT(yellowFrames, 40);
  std::vector<uint8_t> dac(768);
  fx.m().vga().dac(dac.data());
  EXPECT_TRUE(std::equal(kCubePalette.begin(), kCubePalette.begin() + 24, dac.begin()));
  // By then the object has dropped out of the picture.
  uint32_t start = uint32_t(fx.m().vga().crtcRegister(0x0C) << 8 | fx.m().vga().crtcRegister(0x0D));
  // The start address, high byte in CRTC register 0x0C and low byte in 0x0D, tells which page is
  // on screen. The bound keeps it within the first 24000 bytes, room for three pages of 8000.
  ASSERT_LT(start, 24000u);
  int lit = 0;
  for (uint32_t o = start; o < start + kCubePageBytes; ++o)
    for (int p = 0; p < 4; ++p) lit += fx.m().vga().plane(p, o) != 0;
  EXPECT_EQ(lit, 0);
  // The hook that was there before is back.
  int calls = outerHook;
  fx.rt().waitFrames(2);
  EXPECT_GT(outerHook, calls);
}

TEST(CubeEffect, SpaceEndsItAndReleasesItsMemory) {
  EffectFixture fx;
  runtime::MemoryMark before = fx.rt().markMemory();
  size_t first = fx.recorder.frames.size();
  // Space arrives 120 frames after the effect starts, counted from first because the recorder may
  // already hold frames. The effect then has fewer than ten more frames to finish, and must
  // release its memory on this early way out too.
  fx.recorder.keys[first + 120] = testing::kSpace;
  translucentCube(*fx.part);
  EXPECT_EQ(fx.rt().stopKey, runtime::kStopSpace);
  EXPECT_LT(fx.recorder.frames.size() - first, 130u);
  EXPECT_EQ(fx.rt().markMemory().low, before.low);
  EXPECT_EQ(fx.rt().markMemory().high, before.high);
}

}  // namespace
}  // namespace mainpart
