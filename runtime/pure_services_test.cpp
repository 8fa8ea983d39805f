// Services that compute without the machine: fades, cosTable, random, 3D.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/cos_table.h"
#include "runtime/object3d.h"
#include "runtime/random.h"
#include "runtime/vga_services.h"

namespace runtime {
namespace {

TEST(StepToColour, MovesEachComponentOneUnit) {
  struct Case {
    const char* what;
    std::vector<uint8_t> from;
    uint8_t r, g, b;
    std::vector<uint8_t> expect;
  };
  const Case cases[] = {
      {"toward white", {0, 63, 10}, 63, 63, 63, {1, 63, 11}},
      {"toward black", {5, 0, 63}, 0, 0, 0, {4, 0, 62}},
      {"mixed directions", {10, 20, 30}, 20, 20, 20, {11, 20, 29}},
      {"two entries", {0, 0, 0, 63, 63, 63}, 32, 32, 32, {1, 1, 1, 62, 62, 62}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(c.from.size());
    stepToColour(int(c.from.size() / 3), c.from.data(), out.data(), c.r, c.g, c.b);
    EXPECT_EQ(out, c.expect) << c.what;
  }
}

TEST(StepToColour, SixtyThreeStepsReachBlackFromAnyPalette) {
  std::vector<uint8_t> pal(768);
  for (int i = 0; i < 768; ++i) pal[i] = uint8_t((i * 37) % 64);
  pal[0] = 63;
  for (int k = 0; k < 63; ++k) stepToColour(256, pal.data(), pal.data(), 0, 0, 0);
  EXPECT_EQ(pal, std::vector<uint8_t>(768, 0));
}

TEST(StepToPalette, TargetsEntryByEntryAndStaysOnArrival) {
  std::vector<uint8_t> from = {0, 10, 63, 5, 5, 5}, target = {2, 10, 60, 5, 4, 6};
  std::vector<uint8_t> out(6);
  stepToPalette(2, from.data(), out.data(), target.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 10, 62, 5, 4, 6}));
  stepToPalette(2, out.data(), out.data(), target.data());
  stepToPalette(2, out.data(), out.data(), target.data());
  EXPECT_EQ(out, target);
}

TEST(CosTable, MatchesTheCosineWithinOne) {
  CosTable t{};
  buildCosTable(t);
  EXPECT_EQ(t[0], 1 << 30);
  EXPECT_EQ(t[1024], 0);
  EXPECT_EQ(t[2048], -(1 << 30));
  for (int i = 0; i < kCosEntries; ++i) {
    double want = std::cos(2 * M_PI * i / kCosEntries) * 1073741824.0;
    ASSERT_LE(std::fabs(t[i] - want), 1.0) << i;
  }
  // The entry 1024 on is -sin: 90 degrees (angle 0x4000) gives -1.
  EXPECT_EQ(minusSinOf(t, 0x4000), -(1 << 30));
}

TEST(Random, FixedSequenceUntilSeeded) {
  Random a, b;
  std::vector<uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(a.random());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.random(), first[i]);
  // The first value worked by hand from the initial state.
  uint32_t s0 = std::rotl(uint32_t(0x7834348Bu + 0xB35FA137u), 2);
  uint32_t s1 = std::rotr(uint32_t(0x78ED7F34u + 0x354C63F7u + s0), 1);
  uint32_t s2 = 0xA78332BFu + 0x067B784Bu - s1;
  EXPECT_EQ(first[0], (s0 ^ s2) + s1);
  // The five values worked out apart from this code.
  EXPECT_EQ(first, (std::vector<uint32_t>{0x0039F812u, 0x8CDB66D1u, 0x6FE48531u, 0x89A72EF4u,
                                          0x3DEE2E68u}));

  Random c, d;
  c.seedFrom(1000);
  d.seedFrom(1001);
  EXPECT_EQ(c.s1, std::rotr(1000u, 1));
  EXPECT_EQ(c.s2, std::rotr(1000u, 2));
  EXPECT_NE(c.random(), d.random());
  // Setting s0 alone changes the next value; s1 and s2 go on from where they were.
  Random e, f;
  e.random();
  f.random();
  f.s0 = 12345;
  uint32_t s1Before = f.s1;
  EXPECT_NE(e.random(), f.random());
  EXPECT_EQ(f.s1, std::rotr(uint32_t(s1Before + 0x354C63F7u + f.s0), 1));
}

TEST(Object3D, IdentityMatrixAndNearClamp) {
  CosTable t{};
  buildCosTable(t);
  uint16_t zero[3] = {0, 0, 0};
  Matrix3 r;
  rotationMatrix(t, zero, r);
  const int32_t one = 1 << 30;
  EXPECT_EQ(r, (Matrix3{one, 0, 0, 0, one, 0, 0, 0, one}));
  Vec3 v{123, -456, 789};
  EXPECT_EQ(transformVector(r, v), v);

  struct Case {
    Vec3 v;
    Point2 expect;
  };
  const Case cases[] = {
      {{260, -520, 260}, {256, -512}},                           // at the clamp
      {{260, -520, 100}, {256, -512}},                           // nearer: as if z were 260
      {{260, -520, -50}, {256, -512}},                           // behind the viewer too
      {{100, 100, 512}, {50, 50}},     {{-3, 3, 512}, {-1, 1}},  // truncates toward zero
  };
  for (const Case& c : cases) EXPECT_EQ(projectVertex(c.v), c.expect) << c.v.x << "," << c.v.z;
}

TEST(Object3D, QuarterTurnAndBackFaces) {
  CosTable t{};
  buildCosTable(t);
  // a1 = 90 degrees: R[5] = -M1 = sin(90) = 2^30, so y' picks up z.
  uint16_t angles[3] = {0, 0x4000, 0};
  int32_t pos[3] = {0, 0, 1000};
  Vec3 model[3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
  Face3D faces[2];
  faces[0].vertexCount = 3;
  faces[0].vertices[0] = 0, faces[0].vertices[1] = 1, faces[0].vertices[2] = 2;
  faces[1] = faces[0];
  faces[1].vertices[0] = 0, faces[1].vertices[1] = 2, faces[1].vertices[2] = 1;
  Vec3 transformed[3];
  Point2 screen[3];
  Object3D obj;
  obj.angles = angles;
  obj.position = pos;
  obj.vertexCount = 3;
  obj.faceCount = 2;
  obj.model = model;
  obj.faces = faces;
  obj.transformed = transformed;
  obj.screen = screen;
  transformObject(t, obj);
  // (x, y, z) turns into (x, z, -y), then the position is added.
  EXPECT_EQ(obj.matrix, (Matrix3{1 << 30, 0, 0, 0, 0, 1 << 30, 0, -(1 << 30), 0}));
  EXPECT_EQ(transformed[2], (Vec3{0, 0, 900}));
  EXPECT_EQ(transformed[1], (Vec3{100, 0, 1000}));

  // Unrotated: opposite windings, exactly one of the two faces is visible,
  // and y is scaled by 200/240 after the projection.
  uint16_t flat[3] = {0, 0, 0};
  obj.angles = flat;
  transformObject(t, obj);
  projectObject(obj);
  markVisibleFaces(obj);
  EXPECT_NE(faces[0].visible, faces[1].visible);
  EXPECT_EQ(screen[2], (Point2{0, int16_t((100 * 256 / 1000) * 200 / 240)}));
}

}  // namespace
}  // namespace runtime
