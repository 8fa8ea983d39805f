// The five figures as spring meshes with their painted textures.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "content/image_canvas.h"
#include "content/image_dither.h"
#include "content/image_palette.h"
#include "content/rubber.h"

namespace content {
namespace {

constexpr float kPi = 3.14159265f;

void put32(Bytes& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
void put16(Bytes& out, int16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(uint16_t(v) >> 8));
}
int32_t fixed(float v) { return int32_t(std::lround(v * 65536.0f)); }

// A strip of cols x rows points, spacing `step`, with its cell springs,
// both diagonals and two triangles a cell; `place` bends it.
template <class Place>
RubberMesh gridMesh(int cols, int rows, Place place) {
  RubberMesh m;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m.points.push_back(place(c, r));
  auto at = [cols](int c, int r) { return r * cols + c; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      if (c + 1 < cols) m.springs.push_back({at(c, r), at(c + 1, r)});
      if (r + 1 < rows) m.springs.push_back({at(c, r), at(c, r + 1)});
      if (c + 1 < cols && r + 1 < rows) {
        m.springs.push_back({at(c, r), at(c + 1, r + 1)});
        m.springs.push_back({at(c + 1, r), at(c, r + 1)});
        m.triangles.push_back({at(c, r), at(c, r + 1), at(c + 1, r)});
        m.triangles.push_back({at(c + 1, r), at(c, r + 1), at(c + 1, r + 1)});
      }
    }
  return m;
}

// A closed band of `count` segments between two radii (the ring; with an
// inner radius of 0 and one centre point, the eyeball's disc).
RubberMesh ringMesh(int count, float inner, float outer, float cx, float cy) {
  RubberMesh m;
  bool disc = inner <= 0;
  for (int i = 0; i < count; ++i) {
    float a = 2 * kPi * i / count;
    m.points.push_back({cx + outer * std::cos(a), cy + outer * std::sin(a)});
  }
  if (disc) {
    m.points.push_back({cx, cy});
  } else {
    for (int i = 0; i < count; ++i) {
      float a = 2 * kPi * (i + 0.5f) / count;
      m.points.push_back({cx + inner * std::cos(a), cy + inner * std::sin(a)});
    }
  }
  for (int i = 0; i < count; ++i) {
    int j = (i + 1) % count;
    m.springs.push_back({i, j});
    m.springs.push_back({i, (i + 2) % count});  // keeps the rim round
    if (disc) {
      m.springs.push_back({i, count});
      m.triangles.push_back({count, i, j});
    } else {
      m.springs.push_back({count + i, count + j});
      m.springs.push_back({i, count + i});
      m.springs.push_back({j, count + i});
      m.triangles.push_back({i, j, count + i});
      m.triangles.push_back({count + i, j, count + j});
    }
  }
  return m;
}

float length(const RubberMesh::Point& a, const RubberMesh::Point& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// The texture: painted per kind in 0...1 brightness and hue, dithered into
// the figure's 16-colour ramp.
Canvas paintTexture(int kind, int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float fx = (x + 0.5f) / w, fy = (y + 0.5f) / h;
      float v = 0.5f;
      switch (kind) {
        case 0: {  // lizard: scales, a light belly, dark spots, an eye at the head
          float spots = std::sin(fx * 40) * std::sin(fy * 9 + fx * 11);
          v = 0.35f + 0.4f * fy + (spots > 0.55f ? -0.3f : 0.0f);
          v += 0.08f * std::sin(x * 1.7f) * std::sin(y * 1.9f);
          float ex = (fx - 0.92f) * w, ey = (fy - 0.3f) * h;
          if (ex * ex + ey * ey < 9) v = ex * ex + ey * ey < 3 ? 0.02f : 0.98f;
          break;
        }
        case 1:  // tube: bright rings round a rounded body
          v = 0.25f + 0.55f * std::sin(fy * kPi) + (int(fx * 12) % 2 ? 0.18f : -0.05f);
          break;
        case 2: {  // eyeball: white, blue iris, black pupil, red veins
          float dx = fx - 0.5f, dy = fy - 0.5f, r = std::sqrt(dx * dx + dy * dy);
          v = r < 0.09f ? 0.0f : r < 0.22f ? 0.3f + 0.25f * std::sin(r * 90) : 0.95f - r;
          break;
        }
        case 3: {  // ring: gold bands with a highlight
          float dx = fx - 0.5f, dy = fy - 0.5f, r = std::sqrt(dx * dx + dy * dy);
          v = 0.3f + 0.6f * std::fabs(std::sin(r * 22)) * (0.7f + 0.3f * (-dx - dy));
          break;
        }
        default: {  // dancer: face, dress, arms and legs in one patchwork
          v = fy < 0.2f ? 0.85f : fy < 0.6f ? 0.35f + 0.3f * (int(fx * 8 + fy * 8) % 2) : 0.7f;
          v += 0.1f * std::cos(fx * 18);
          break;
        }
      }
      v = std::clamp(v, 0.0f, 1.0f);
      c.at(x, y) = {v, v, v};
    }
  return c;
}

}  // namespace

Bytes rubberFigureFile(const RubberMesh& mesh, int rampFirst, int kind) {
  // One spring type per rest length (rounded to a pixel): pulls together
  // beyond it, pushes apart inside it; breaks at 1.8 times (at most 31).
  std::map<int, int> typeOf;
  std::vector<int> rests;
  std::vector<int> springType;
  for (auto& s : mesh.springs) {
    int rest = int(std::lround(length(mesh.points[s[0]], mesh.points[s[1]])));
    auto it = typeOf.find(rest);
    if (it == typeOf.end()) {
      it = typeOf.emplace(rest, int(rests.size())).first;
      rests.push_back(rest);
    }
    springType.push_back(it->second);
  }
  Bytes out;
  put32(out, int32_t(rests.size()));
  put32(out, int32_t(mesh.points.size()));
  put32(out, int32_t(mesh.springs.size()));
  constexpr int32_t kStiffness = 0x0C00;  // b: force per pixel of stretch, 16.16
  for (int rest : rests) {
    put32(out, -rest * kStiffness);
    put32(out, 0);  // no damping term
    put32(out, kStiffness);
    put32(out, int32_t(65536.0f / std::min(rest * 1.8f, 31.0f)));
  }
  for (auto& p : mesh.points) {
    put32(out, fixed(p.x));
    put32(out, fixed(p.y));
    put32(out, fixed(mesh.vx));
    put32(out, fixed(mesh.vy));
  }
  for (size_t i = 0; i < mesh.springs.size(); ++i) {
    put32(out, 65536);
    put32(out, mesh.springs[i][0]);
    put32(out, mesh.springs[i][1]);
    put32(out, springType[i]);
  }
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (auto& p : mesh.points) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  int w = int(maxX - minX) + 3, h = int(maxY - minY) + 3;
  put32(out, w);
  put32(out, h);
  for (auto& p : mesh.points) {
    put16(out, int16_t(std::lround(p.x - minX + 1)));
    put16(out, int16_t(std::lround(p.y - minY + 1)));
  }
  put32(out, int32_t(mesh.triangles.size()));
  for (auto t : mesh.triangles) {
    // Counter-clockwise on screen (rows down): the side that is drawn.
    const auto &a = mesh.points[t[0]], &b = mesh.points[t[1]], &c = mesh.points[t[2]];
    float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (cross > 0) std::swap(t[1], t[2]);
    for (int k : t) put32(out, k);
  }
  std::vector<uint8_t> palette(768, 0);
  std::vector<Colour6> ramp = rampColours({{0, 0, 0}, {1, 1, 1}}, 16);
  placeColours(palette, rampFirst, ramp);
  out.insert(out.end(), palette.begin(), palette.end());
  // The texture in grey, then each grey level to its step of the ramp.
  Canvas texture = paintTexture(kind, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float v = texture.at(x, y).r;
      int dither = ((x * 5 + y * 3) % 4);  // a light ordered dither between steps
      int step = std::clamp(int(v * 15.0f + dither * 0.25f), 0, 15);
      out.push_back(uint8_t(rampFirst + step));
    }
  return out;
}

RubberMesh rubberMesh(int figure) {
  RubberMesh m;
  switch (figure) {
    case 0:  // the lizard: a long two-row strip
      m = gridMesh(11, 2, [](int c, int r) {
        return RubberMesh::Point{-132.0f + 10 * c, -10.0f + 10 * r};
      });
      break;
    case 1:  // the bent tube: a strip along a quarter circle
      m = gridMesh(9, 2, [](int c, int r) {
        float a = kPi * (0.1f + 0.5f * c / 8), rad = 40.0f + 10 * r;
        return RubberMesh::Point{-130.0f + rad * std::cos(a), 20.0f - rad * std::sin(a)};
      });
      break;
    case 2:  // the eyeball: a disc of 18 rim points round its centre
      m = ringMesh(18, 0, 20, -110, -5);
      break;
    case 3:  // the hexagonal ring: an inner and an outer ring of six-fold shape
      m = ringMesh(12, 14, 26, -108, 10);
      break;
    default:  // the dancer: seven rows of five, head on top, feet below
      m = gridMesh(5, 7, [](int c, int r) {
        return RubberMesh::Point{-20.0f + 10 * c, -10.0f + 10 * r};
      });
      return m;
  }
  m.vx = 0.25f;
  m.vy = -0.05f;
  return m;
}

}  // namespace content
