// The fixed-point 3D pipeline of the main part: rotation from three angles
// (2.30 matrix entries from cosTable, 64-bit products shifted by 30),
// translation, perspective projection and the back-face test.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"
#include "runtime/cos_table.h"
#include "runtime/fixed_point.h"

namespace runtime {

class Memory;

struct Vec3 {
  int32_t x = 0, y = 0, z = 0;
  friend bool operator==(Vec3, Vec3) = default;
};
struct Point2 {
  int16_t x = 0, y = 0;
  friend bool operator==(Point2, Point2) = default;
};
using Matrix3 = std::array<int32_t, 9>;  // row by row

struct Face3D {
  uint8_t vertexCount = 0;  // 3 ... 10
  uint8_t colour = 0;       // 0: never drawn
  uint16_t visible = 0;     // written by markVisibleFaces
  int32_t vertices[10] = {};
};

struct Object3D {
  uint16_t* angles = nullptr;   // a0, a1, a2 (several objects may share them)
  int32_t* position = nullptr;  // x, y, z added after the rotation
  uint16_t vertexCount = 0;
  uint16_t faceCount = 0;
  const Vec3* model = nullptr;
  Face3D* faces = nullptr;
  Vec3* transformed = nullptr;  // filled by transformObject
  Point2* screen = nullptr;     // centred screen coordinates, by projectObject
  Matrix3 matrix{};
};

void rotationMatrix(const CosTable& cos, const uint16_t angles[3], Matrix3& r);
Vec3 transformVector(const Matrix3& r, Vec3 v);
Vec3 addVector(Vec3 a, Vec3 b);
Point2 projectVertex(Vec3 v);

// Transformed and screen vertices from allocPreferHigh; false when there is
// no room (the arrays are then left null and the caller panics).
bool allocObjectArrays(pc::Machine& machine, Memory& memory, Object3D& object);
void transformObject(const CosTable& cos, Object3D& object);
void projectObject(Object3D& object);
void markVisibleFaces(Object3D& object);

}  // namespace runtime
