/*
 * Takes an object's model vertices to screen points and decides which faces show. The order per
 * frame is transformObject, projectObject, markVisibleFaces, as each reads what the one before
 * wrote; allocObjectArrays must have succeeded before the first.
 */
#include "runtime/object3d.h"

#include "pc/machine.h"
#include "runtime/memory.h"

namespace runtime {

namespace {
// Sums wrap as 32-bit unsigned values do.
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
}  // namespace

void rotationMatrix(const CosTable& cos, const uint16_t angles[3], Matrix3& r) {
  int32_t c0 = cosOf(cos, angles[0]), m0 = minusSinOf(cos, angles[0]);
  int32_t c1 = cosOf(cos, angles[1]), m1 = minusSinOf(cos, angles[1]);
  int32_t c2 = cosOf(cos, angles[2]), m2 = minusSinOf(cos, angles[2]);
  // Two products shared by the first and third rows. When all sines are zero and all cosines one,
  // the result is the identity matrix.
  int32_t p = mul30(m1, m0), q = mul30(c0, m1);
  r[0] = add(mul30(c2, c0), mul30(m2, p));
  r[1] = sub(mul30(m2, q), mul30(c2, m0));
  r[2] = mul30(m2, c1);
  r[3] = mul30(c1, m0);
  r[4] = mul30(c1, c0);
  r[5] = sub(0, m1);
  r[6] = sub(mul30(c2, p), mul30(m2, c0));
  r[7] = add(mul30(m2, m0), mul30(c2, q));
  r[8] = mul30(c2, c1);
}

Vec3 transformVector(const Matrix3& r, Vec3 v) {
  auto row = [&](int k) {
    return add(add(mul30(r[k], v.x), mul30(r[k + 1], v.y)), mul30(r[k + 2], v.z));
  };
  return {row(0), row(3), row(6)};
}

Vec3 addVector(Vec3 a, Vec3 b) { return {add(a.x, b.x), add(a.y, b.y), add(a.z, b.z)}; }

Point2 projectVertex(Vec3 v) {
  // Depths below 260 count as 260, so the divisor is never zero or negative and points behind the
  // viewer keep their sign. For x = 520 and z = 1000, the result is 520 * 256 / 1000 = 133, cut
  // toward zero.
  int64_t z = v.z < 260 ? 260 : v.z;
  return {int16_t((int64_t(v.x) * 256) / z), int16_t((int64_t(v.y) * 256) / z)};
}

bool allocObjectArrays(pc::Machine& machine, Memory& memory, Object3D& object) {
  uint32_t n = object.vertexCount;
  uint32_t t = memory.allocPreferHigh(n * 12);
  uint32_t s = memory.allocPreferHigh(n * 4);
  // If just one request succeeds, its block stays taken until the caller releases an earlier mark.
  if (t == 0 || s == 0) {
    object.transformed = nullptr;
    object.screen = nullptr;
    return false;
  }
  object.transformed = n ? reinterpret_cast<Vec3*>(machine.ram(t, n * 12)) : nullptr;
  object.screen = n ? reinterpret_cast<Point2*>(machine.ram(s, n * 4)) : nullptr;
  return true;
}

void transformObject(const CosTable& cos, Object3D& object) {
  rotationMatrix(cos, object.angles, object.matrix);
  Vec3 pos{object.position[0], object.position[1], object.position[2]};
  for (int i = 0; i < object.vertexCount; ++i) {
    object.transformed[i] = addVector(transformVector(object.matrix, object.model[i]), pos);
  }
}

void projectObject(Object3D& object) {
  for (int i = 0; i < object.vertexCount; ++i) {
    Point2 p = projectVertex(object.transformed[i]);
    // Squeezes y by 5/6, so 120 becomes 100; the face test works on these squeezed points.
    p.y = int16_t((int32_t(p.y) * 200) / 240);
    object.screen[i] = p;
  }
}

void markVisibleFaces(Object3D& object) {
  for (int f = 0; f < object.faceCount; ++f) {
    Face3D& face = object.faces[f];
    const Point2& p1 = object.screen[face.vertices[0]];
    const Point2& p2 = object.screen[face.vertices[1]];
    const Point2& p3 = object.screen[face.vertices[2]];
    // Compares the two halves of a cross product at the second vertex. With y downward, (10,10),
    // (10,0), (0,0) gives -100 <= 0 and is visible; the reverse order gives 0 <= -100 and is
    // hidden. Three points in a line count as visible.
    int32_t lhs = (int32_t(p1.y) - p2.y) * (int32_t(p3.x) - p2.x);
    int32_t rhs = (int32_t(p1.x) - p2.x) * (int32_t(p3.y) - p2.y);
    face.visible = lhs <= rhs ? 1 : 0;
  }
}

}  // namespace runtime
