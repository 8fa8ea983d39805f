// The five figures as spring meshes with their painted textures.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "content/rubber.h"
#include "formats/rubber_figure_format.h"

namespace content {
namespace {

constexpr float kPi = 3.14159265f;

// A spring breaks when stretched to 30 pixels (65536 / 30).
constexpr int32_t kBreakLimit = 2185;

// Entries of the ramps (see rubber.cpp).
constexpr int kRampLizard = 192, kRampTube = 208, kRampEye = 224, kRampRing = 240;
constexpr int kRampSkin = 192, kRampDress = 208, kRampHair = 224, kRampGold = 240;

int32_t fixed(float v) { return int32_t(std::lround(v * 65536.0f)); }

float distance(const RubberMesh::Point& a, const RubberMesh::Point& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Builds a mesh from triangles: every edge becomes a spring resting at the
// nearer of 10 and 15 pixels, and `extra` springs brace it further.
struct MeshBuilder {
  RubberMesh m;
  std::map<std::pair<int, int>, size_t> edges;

  int point(float x, float y) {
    m.points.push_back({x, y});
    return int(m.points.size()) - 1;
  }
  void spring(int a, int b, bool soft = false) {
    auto key = std::minmax(a, b);
    auto it = edges.find(key);
    if (it != edges.end()) {
      if (soft) m.springs[it->second].soft = true;
      return;
    }
    float length = distance(m.points[size_t(a)], m.points[size_t(b)]);
    edges.emplace(key, m.springs.size());
    m.springs.push_back({a, b, length < 12.5f ? 10 : 15, soft});
  }
  void triangle(int a, int b, int c, int part = 0) {
    m.triangles.push_back({a, b, c});
    m.parts.push_back(part);
    spring(a, b);
    spring(b, c);
    spring(c, a);
  }
};

// Moves the points until every spring is as near its rest length as the
// others let it be, so a figure starts at rest and keeps the shape it is
// painted in.
void relax(RubberMesh& m) {
  for (int pass = 0; pass < 4000; ++pass)
    for (const RubberMesh::Spring& s : m.springs) {
      RubberMesh::Point &a = m.points[size_t(s.a)], &b = m.points[size_t(s.b)];
      float length = std::max(distance(a, b), 0.01f);
      float k = 0.25f * (length - float(s.rest)) / length;
      float dx = (b.x - a.x) * k, dy = (b.y - a.y) * k;
      a.x += dx, a.y += dy;
      b.x -= dx, b.y -= dy;
    }
}

struct Box {
  float left, top, right, bottom;
};
Box boxOf(const RubberMesh& m) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& p : m.points) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}
void moveTo(RubberMesh& m, float left, float top) {
  Box b = boxOf(m);
  for (auto& p : m.points) p.x += left - b.left, p.y += top - b.top;
}

// ------------------------------------------------------------- the meshes ---

// The lizard: a body of 2 x 8 points, the head's snout, the tail's tip and
// four legs, walking to the right.
RubberMesh lizard() {
  MeshBuilder b;
  int top[8], bottom[8];
  for (int i = 0; i < 8; ++i) {
    top[i] = b.point(-40.0f + 10 * i, -5);
    bottom[i] = b.point(-40.0f + 10 * i, 5);
  }
  for (int i = 0; i < 7; ++i) {
    b.triangle(top[i], bottom[i], top[i + 1]);
    b.triangle(top[i + 1], bottom[i], bottom[i + 1]);
    if (i % 3 == 0) b.spring(top[i], bottom[i + 1]);  // braces the neck, waist and hips
  }
  b.triangle(top[7], bottom[7], b.point(40, 0));   // snout
  b.triangle(bottom[0], top[0], b.point(-50, 0));  // tail
  for (int i : {1, 5}) {                           // legs, in front of hips and shoulders
    b.triangle(top[i + 1], top[i], b.point(-35.0f + 10 * i, -13.7f));
    b.triangle(bottom[i], bottom[i + 1], b.point(-35.0f + 10 * i, 13.7f));
  }
  b.m.textureWidth = 31;
  b.m.textureHeight = 62;
  b.m.textureAlong = true;
  return b.m;
}

// The bent tube: 2 x 9 points round 229 degrees, inner radius 20, outer 30:
// the inner side's segments rest at 10 pixels, the outer side's at 15.
RubberMesh tube() {
  MeshBuilder b;
  int inner[9], outer[9];
  for (int i = 0; i < 9; ++i) {
    float a = 0.5f * kPi + 0.5f * (i - 4);
    inner[i] = b.point(20 * std::cos(a), -20 * std::sin(a));
    outer[i] = b.point(30 * std::cos(a), -30 * std::sin(a));
  }
  for (int i = 0; i < 8; ++i) {
    b.triangle(inner[i], outer[i], outer[i + 1]);
    b.triangle(inner[i], outer[i + 1], inner[i + 1]);
  }
  b.m.textureWidth = 53;
  b.m.textureHeight = 51;
  return b.m;
}

// The eyeball: a centre, six points round it at 10 pixels and twelve on the
// rim at 20, turned 15 degrees against them, so that every edge rests at 10
// pixels but the one from each inner point to the rim's far side (15).
RubberMesh eyeball() {
  MeshBuilder b;
  int centre = b.point(0, 0);
  int inner[6], rim[12];
  for (int i = 0; i < 6; ++i)
    inner[i] = b.point(10 * std::cos(kPi * i / 3), 10 * std::sin(kPi * i / 3));
  for (int i = 0; i < 12; ++i) {
    float a = kPi / 12 + kPi * i / 6;
    rim[i] = b.point(20 * std::cos(a), 20 * std::sin(a));
  }
  for (int i = 0; i < 6; ++i) {
    int j = (i + 1) % 6;
    b.triangle(centre, inner[i], inner[j]);
    b.triangle(inner[i], rim[2 * i], rim[2 * i + 1]);
    b.triangle(inner[i], rim[2 * i + 1], inner[j]);
    b.triangle(inner[j], rim[2 * i + 1], rim[(2 * i + 2) % 12]);
  }
  b.m.textureWidth = 36;
  b.m.textureHeight = 41;
  return b.m;
}

// The hexagonal ring: an outer hexagon of 18 points (three to a side) round
// an inner one of 12, pointy side up: a band of 10-pixel triangles.
RubberMesh hexRing() {
  MeshBuilder b;
  auto corner = [](float r, int k) {
    float a = kPi / 2 + kPi * k / 3;
    return RubberMesh::Point{r * std::cos(a), -r * std::sin(a)};
  };
  auto along = [&](float r, int k, float t) {
    RubberMesh::Point p = corner(r, k), q = corner(r, k + 1);
    return RubberMesh::Point{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
  };
  int outer[18], inner[12];
  for (int k = 0; k < 6; ++k) {
    for (int i = 0; i < 3; ++i) {
      RubberMesh::Point p = along(30, k, i / 3.0f);
      outer[3 * k + i] = b.point(p.x, p.y);
    }
    for (int i = 0; i < 2; ++i) {
      RubberMesh::Point p = along(20, k, i / 2.0f);
      inner[2 * k + i] = b.point(p.x, p.y);
    }
  }
  // Walk both loops side by side, always taking the nearer next step.
  int o = 0, n = 0;
  while (o < 18 || n < 12) {
    int o1 = (o + 1) % 18, n1 = (n + 1) % 12;
    bool stepOuter = n >= 12 || (o < 18 && (o + 1) / 18.0f <= (n + 1) / 12.0f);
    if (stepOuter) {
      b.triangle(outer[o % 18], outer[o1], inner[n % 12]);
      ++o;
    } else {
      b.triangle(outer[o % 18], inner[n1], inner[n % 12]);
      ++n;
    }
  }
  b.m.textureWidth = 53;
  b.m.textureHeight = 61;
  return b.m;
}

// Body parts of the dancer's triangles, for her texture.
enum Part { kHair, kFace, kNeck, kDress, kThigh, kShin, kArm, kHand };

// The dancer, arms raised, in a short dress, her hair in a ponytail. The
// body is laid out on a lattice of 10-pixel triangles (rows 8.66 apart),
// each arm is a strip of them raised 25 degrees. Her point numbers are the
// music reaction's: 20 and 21 the feet, 9 and 32 the left wrist and elbow,
// 10 and 31 the right ones, 33 and 34 the left hand.
RubberMesh dancer() {
  // The body on the lattice: row k at y = -40 + 8.66 k.
  auto row = [](float k) { return -40.0f + 8.66f * k; };
  RubberMesh::Point p[35] = {};
  // The legs stand apart: the knees 4 pixels, the ankles 8 and the feet 12
  // wider than the lattice.
  const float spread = 8;
  p[0] = {0, row(0)};
  p[25] = {-10, row(0)};
  p[1] = {-5, row(1)};
  p[2] = {5, row(1)};
  p[26] = {0, row(2)};
  p[3] = {-5, row(3)};
  p[4] = {5, row(3)};
  p[5] = {-15, row(3)};
  p[6] = {15, row(3)};
  p[7] = {-10, row(4)};
  p[24] = {0, row(4)};
  p[8] = {10, row(4)};
  p[11] = {-5, row(5)};
  p[12] = {5, row(5)};
  p[13] = {-10, row(6)};
  p[15] = {0, row(6)};
  p[14] = {10, row(6)};
  p[16] = {-15 - spread * 0.5f, row(7)};
  p[17] = {-5 - spread * 0.5f, row(7)};
  p[18] = {5 + spread * 0.5f, row(7)};
  p[19] = {15 + spread * 0.5f, row(7)};
  p[22] = {-10 - spread, row(8)};
  p[23] = {10 + spread, row(8)};
  p[20] = {-15 - spread * 1.5f, row(9)};
  p[21] = {15 + spread * 1.5f, row(9)};
  // Each arm a strip of 10-pixel triangles from the shoulder, raised.
  const float raise = 25 * kPi / 180;
  for (int side : {-1, 1}) {
    const RubberMesh::Point s = p[side < 0 ? 5 : 6];
    const float dx = side * std::cos(raise), dy = -std::sin(raise);
    const float nx = side * std::sin(raise), ny = std::cos(raise);  // the strip's lower side
    auto rail = [&](float k, bool lower) {
      float along = 10 * (k + (lower ? 0.5f : 0.0f));
      return RubberMesh::Point{s.x + along * dx + (lower ? 8.66f * nx : 0),
                               s.y + along * dy + (lower ? 8.66f * ny : 0)};
    };
    const int pit = side < 0 ? 27 : 28, elbow = side < 0 ? 32 : 31, wrist = side < 0 ? 9 : 10,
              handA = side < 0 ? 33 : 29, handB = side < 0 ? 34 : 30;
    p[pit] = rail(0, true);
    p[elbow] = rail(1, false);
    p[wrist] = rail(1, true);
    p[handA] = rail(2, false);
    p[handB] = rail(2, true);
  }
  struct Tri {
    int a, b, c;
    Part part;
  };
  static const Tri kTriangles[] = {
      {0, 1, 2, kHair},     {0, 25, 1, kHair},    {1, 26, 2, kFace},    {1, 3, 26, kNeck},
      {2, 26, 4, kNeck},    {26, 3, 4, kNeck},    {3, 5, 7, kDress},    {4, 8, 6, kDress},
      {3, 7, 24, kDress},   {3, 24, 4, kDress},   {4, 24, 8, kDress},   {7, 11, 24, kDress},
      {24, 11, 12, kDress}, {24, 12, 8, kDress},  {11, 13, 15, kDress}, {11, 15, 12, kDress},
      {12, 15, 14, kDress}, {7, 13, 11, kDress},  {8, 12, 14, kDress},  {13, 16, 17, kThigh},
      {13, 17, 15, kThigh}, {15, 17, 18, kThigh}, {15, 18, 14, kThigh}, {14, 18, 19, kThigh},
      {16, 22, 17, kShin},  {18, 23, 19, kShin},  {16, 20, 22, kShin},  {19, 23, 21, kShin},
      {5, 27, 32, kArm},    {5, 7, 27, kArm},     {32, 27, 9, kArm},    {32, 9, 33, kHand},
      {33, 9, 34, kHand},   {6, 28, 31, kArm},    {6, 8, 28, kArm},     {31, 28, 10, kArm},
      {31, 10, 29, kHand},  {29, 10, 30, kHand},
  };
  MeshBuilder b;
  for (const auto& q : p) b.point(q.x, q.y);
  for (const Tri& t : kTriangles) b.triangle(t.a, t.b, t.c, t.part);
  // Joints on soft springs: the arms swing about the armpits, the knees
  // and ankles give.
  for (auto [a, c] :
       {std::pair{5, 27}, {5, 32}, {6, 28}, {6, 31}, {13, 16}, {16, 22}, {14, 19}, {19, 23}})
    b.spring(a, c, true);
  // Stiffer than the arena's figures, and damped: she is kicked hard and
  // stands on two points of a floor that speeds sliding feet up.
  b.m.stiffness = 0x1800;
  b.m.damping = 64;
  b.m.textureWidth = 91;
  b.m.textureHeight = 79;
  return b.m;
}

// --------------------------------------------------------------- textures ---

// The triangle of the rest figure that holds (x, y), or the nearest one.
int triangleAt(const RubberMesh& m, float x, float y) {
  int best = 0;
  float bestOut = 1e9f;
  for (size_t i = 0; i < m.triangles.size(); ++i) {
    const auto& t = m.triangles[i];
    const auto &a = m.points[size_t(t[0])], &b = m.points[size_t(t[1])],
               &c = m.points[size_t(t[2])];
    float d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(d) < 1e-6f) continue;
    float l1 = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / d;
    float l2 = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / d;
    float l3 = 1 - l1 - l2;
    float out = std::max({-l1, -l2, -l3, 0.0f});
    if (out < bestOut) {
      bestOut = out;
      best = int(i);
    }
  }
  return best;
}

int shade(int ramp, float v) { return ramp + std::clamp(int(std::floor(v * 15.0f + 0.5f)), 0, 15); }

// Palette index of the dancer's texel at (x, y) of her rest figure.
int dancerTexel(const RubberMesh& m, float x, float y) {
  const auto& pt = m.points;
  // Light from the upper left.
  float light = 0.1f * (-(x - pt[24].x) / 40 - (y - pt[0].y) / 80);
  switch (Part(m.parts[size_t(triangleAt(m, x, y))])) {
    case kHair:
      return shade(kRampHair, 0.45f + light + 0.2f * std::sin(x * 1.9f + y * 0.7f));
    case kFace: {
      // The temples' midpoint; the face narrows to the chin below it.
      float cx = (pt[1].x + pt[2].x) / 2, cy = (pt[1].y + pt[2].y) / 2;
      float dx = x - cx, dy = y - cy;
      if (dy < 0.8f) return shade(kRampHair, 0.4f + light);  // the fringe
      if (dy > 1.6f && dy < 3.2f && std::fabs(std::fabs(dx) - 1.9f) < 0.8f)
        return shade(kRampHair, 0.05f);  // the eyes
      if (dy > 5.0f && dy < 6.2f && std::fabs(dx) < 1.3f) return shade(kRampDress, 0.7f);
      return shade(kRampSkin, 0.78f + light);
    }
    case kNeck:
      return shade(kRampSkin, 0.62f + light);
    case kDress: {
      if (std::fabs(y - (pt[11].y + 1)) < 1.3f) return shade(kRampGold, 0.8f + light);  // belt
      float fold = std::sin((x - pt[15].x) * 1.1f) * (y > pt[11].y ? 1.0f : 0.4f);
      return shade(kRampDress, 0.55f + light + 0.15f * fold);
    }
    case kThigh:
      if (y < pt[13].y + 3.5f) {  // the skirt's hem, then the legs
        if (y > pt[13].y + 2.2f) return shade(kRampGold, 0.7f + light);
        return shade(kRampDress, 0.5f + light + 0.15f * std::sin((x - pt[15].x) * 1.1f));
      }
      return shade(kRampSkin, 0.56f + light);
    case kShin:
      if (y > pt[22].y + 1.5f) return shade(kRampHair, 0.15f + light);  // the shoes
      return shade(kRampSkin, 0.52f + light);
    case kArm:
      return shade(kRampSkin, 0.6f + light);
    case kHand:
      return shade(kRampSkin, 0.78f + light);
  }
  return kRampSkin;
}

// Brightness 0...1 of an arena figure at (fx, fy), its bounding box scaled
// to 0...1; the lizard's fx runs from tail to snout.
float figureBrightness(int kind, float fx, float fy, int x, int y) {
  switch (kind) {
    case 0: {  // lizard: scales, a light belly, dark spots, an eye at the head
      float spots = std::sin(fx * 40) * std::sin(fy * 9 + fx * 11);
      float v = 0.35f + 0.4f * fy + (spots > 0.55f ? -0.3f : 0.0f);
      v += 0.08f * std::sin(x * 1.7f) * std::sin(y * 1.9f);
      float ex = (fx - 0.86f) * 40, ey = (fy - 0.42f) * 12;
      if (ex * ex + ey * ey < 4) v = ex * ex + ey * ey < 1.2f ? 0.02f : 0.98f;
      return v;
    }
    case 1: {  // tube: bright rings round a rounded body
      float a = std::atan2(0.5f - fy, fx - 0.5f), r = std::hypot(fx - 0.5f, fy - 0.5f);
      return 0.25f + 0.55f * std::sin(std::clamp((r - 0.3f) * 5.0f, 0.0f, 1.0f) * kPi) +
             (int(a * 5) % 2 ? 0.18f : -0.05f);
    }
    case 2: {  // eyeball: white, a blue iris, a black pupil, red veins
      float dx = fx - 0.5f, dy = fy - 0.5f, r = std::sqrt(dx * dx + dy * dy);
      if (r < 0.08f) return 0.0f;
      if (r < 0.2f) return 0.24f + 0.08f * std::sin(std::atan2(dy, dx) * 9);
      bool vein = r > 0.3f && std::fabs(std::sin(std::atan2(dy, dx) * 5 + r * 14)) < 0.07f;
      return vein ? 0.62f : 0.98f - 0.25f * r;
    }
    default: {  // ring: gold bands with a highlight
      float dx = fx - 0.5f, dy = fy - 0.5f, r = std::sqrt(dx * dx + dy * dy);
      return 0.3f + 0.6f * std::fabs(std::sin(r * 22)) * (0.7f + 0.3f * (-dx - dy));
    }
  }
}

// The texture, texel (u, v) showing the rest figure at the place that maps
// there.
Bytes texture(const RubberMesh& m, int figure) {
  const int w = m.textureWidth, h = m.textureHeight;
  const Box box = boxOf(m);
  const int ramps[4] = {kRampLizard, kRampTube, kRampEye, kRampRing};
  Bytes out;
  out.reserve(size_t(w * h));
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      // The point of the figure's box that this texel shows.
      float across = (u - 1) / float(w - 3), down = (v - 1) / float(h - 3);
      if (m.textureAlong) std::swap(across, down);
      float fx = std::clamp(across, 0.0f, 1.0f), fy = std::clamp(down, 0.0f, 1.0f);
      float x = box.left + fx * (box.right - box.left), y = box.top + fy * (box.bottom - box.top);
      if (figure == 4) {
        out.push_back(uint8_t(dancerTexel(m, x, y)));
        continue;
      }
      float value = std::clamp(figureBrightness(figure, fx, fy, u, v), 0.0f, 1.0f);
      int dither = (u * 5 + v * 3) % 4;  // a light ordered dither between steps
      out.push_back(
          uint8_t(ramps[figure] + std::clamp(int(value * 15.0f + dither * 0.25f), 0, 15)));
    }
  return out;
}

}  // namespace

RubberMesh rubberMesh(int figure) {
  RubberMesh m;
  switch (figure) {
    case 0:
      m = lizard();
      break;
    case 1:
      m = tube();
      break;
    case 2:
      m = eyeball();
      break;
    case 3:
      m = hexRing();
      break;
    default:
      m = dancer();
      break;
  }
  relax(m);
  if (figure == 4) {
    // In the middle of the stage, her feet a little above the floor (72).
    Box b = boxOf(m);
    moveTo(m, -(b.right - b.left) / 2, 64 - (b.bottom - b.top));
    return m;
  }
  // At the left of the arena, moving right.
  Box b = boxOf(m);
  moveTo(m, -136, 8 - (b.bottom - b.top) / 2);
  m.vx = 0.25f;
  m.vy = -0.05f;
  return m;
}

Bytes rubberFigureFile(const RubberMesh& mesh, int figure, const Bytes& palette) {
  // One spring type per rest length and stiffness, in order of first use.
  std::vector<std::pair<int, bool>> types;
  std::vector<int> springType;
  for (const RubberMesh::Spring& s : mesh.springs) {
    auto key = std::pair{s.rest, s.soft};
    auto it = std::find(types.begin(), types.end(), key);
    if (it == types.end()) it = types.insert(types.end(), key);
    springType.push_back(int(it - types.begin()));
  }
  formats::RubberFigureFile f;
  for (auto [rest, soft] : types) {
    // Pulls together beyond the rest length, pushes apart inside it.
    int32_t b = soft ? mesh.stiffness / 2 : mesh.stiffness;
    f.types.push_back({-rest * b, mesh.damping, b, kBreakLimit});
  }
  for (const auto& p : mesh.points)
    f.points.push_back({fixed(p.x), fixed(p.y), fixed(mesh.vx), fixed(mesh.vy)});
  for (size_t i = 0; i < mesh.springs.size(); ++i)
    f.springs.push_back({formats::kFigureSpringIntact, uint32_t(mesh.springs[i].a),
                         uint32_t(mesh.springs[i].b), uint32_t(springType[i])});
  const int w = mesh.textureWidth, h = mesh.textureHeight;
  if (w < 4 || h < 4) throw std::invalid_argument("a figure texture of less than 4 x 4");
  f.textureWidth = uint32_t(w);
  f.textureRows = uint32_t(h);
  const Box box = boxOf(mesh);
  for (const auto& p : mesh.points) {
    float fx = (p.x - box.left) / (box.right - box.left),
          fy = (p.y - box.top) / (box.bottom - box.top);
    if (mesh.textureAlong) std::swap(fx, fy);
    f.texels.push_back(
        {int16_t(std::lround(1 + fx * (w - 3))), int16_t(std::lround(1 + fy * (h - 3)))});
  }
  for (auto t : mesh.triangles) {
    // Counter-clockwise on screen (rows down): the side that is drawn.
    const auto &a = mesh.points[size_t(t[0])], &b = mesh.points[size_t(t[1])],
               &c = mesh.points[size_t(t[2])];
    float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (cross > 0) std::swap(t[1], t[2]);
    f.triangles.push_back({uint32_t(t[0]), uint32_t(t[1]), uint32_t(t[2])});
  }
  if (palette.size() != formats::kPaletteBytes)
    throw std::invalid_argument("a figure palette of other than 768 bytes");
  f.palette = palette;
  f.texture = texture(mesh, figure);
  return formats::writeRubberFigure(f);
}

}  // namespace content
