// The Orb Lord: a hooded figure lifting a burning orb against a nebula, the
// picture the white sheet shatters to uncover. 255 colours in entries
// 0 … 254; entry 255 belongs to the shards while they fly, so no pixel uses
// it.
#include "content/shatter.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "content/image_dither.h"
#include "content/image_palette.h"
#include "content/image_text.h"
#include "formats/palette_format.h"

namespace content {
namespace {

constexpr float kOrbX = 160, kOrbY = 74, kOrbR = 44;
constexpr float kPi = 3.14159265f;

void paintNebula(Canvas& c) {
  Noise a(21), b(22);
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float n = a.fractal(x, y, 3, 320, 5);
      float m = b.fractal(x + 40, y, 4, 320, 4);
      float dx = x - kOrbX, dy = y - kOrbY;
      float near = std::exp(-std::sqrt(dx * dx + dy * dy) / 110.0f);
      // Gas thickest along a band that falls from the upper left.
      float band = std::exp(-std::pow((y - 40 - x * 0.35f) / 70.0f, 2));
      float t = std::clamp((n - 0.38f) * 2.4f * (0.5f + band) + near * 0.3f, 0.0f, 1.0f);
      Rgb col = ramp({hexColour(0x020108), hexColour(0x16062E), hexColour(0x3E0E5E),
                      hexColour(0x8E1E6E), hexColour(0xE0583C), hexColour(0xFFB070)},
                     t * 0.85f);
      // A second, bluer gas drifting through.
      col = col + hexColour(0x0A3A70) * (std::clamp(m - 0.5f, 0.0f, 1.0f) * 0.9f);
      c.at(x, y) = col;
    }
  }
  std::mt19937 rng(23);
  for (int i = 0; i < 220; ++i) {
    int x = rng() % c.width(), y = rng() % c.height();
    float s = 0.2f + (rng() % 100) / 100.0f * 0.7f;
    c.add(x, y, Rgb{0.9f, 0.9f, 1.0f} * s);
    if (s > 0.75f) {
      c.add(x + 1, y, Rgb{0.5f, 0.5f, 0.8f} * (s * 0.3f));
      c.add(x - 1, y, Rgb{0.5f, 0.5f, 0.8f} * (s * 0.3f));
      c.add(x, y + 1, Rgb{0.5f, 0.5f, 0.8f} * (s * 0.3f));
      c.add(x, y - 1, Rgb{0.5f, 0.5f, 0.8f} * (s * 0.3f));
    }
  }
}

// Rays and halo of the orb's light, added before the figure stands in it.
void paintOrbLight(Canvas& c) {
  Noise rays(31);
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float dx = x - kOrbX, dy = y - kOrbY;
      float d = std::sqrt(dx * dx + dy * dy);
      float angle = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
      float streak = std::pow(rays.value(angle * 512, 3, 48, 512), 3.0f);
      float outside = std::max(0.0f, d - kOrbR);
      Rgb light = hexColour(0x50C8FF) * (1.1f * std::exp(-outside / 14.0f)) +
                  hexColour(0x3050FF) * (0.5f * std::exp(-outside / 48.0f)) +
                  hexColour(0x9AE0FF) * (0.9f * streak * std::exp(-outside / 70.0f));
      c.add(x, y, light);
    }
  }
}

void paintOrb(Canvas& c) {
  Noise swirl(41), fine(42);
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float nx = (x + 0.5f - kOrbX) / kOrbR, ny = (y + 0.5f - kOrbY) / kOrbR;
      float rr = nx * nx + ny * ny;
      if (rr >= 1.04f) continue;
      float edge = std::clamp((1.02f - rr) * 20.0f, 0.0f, 1.0f);  // anti-aliased rim
      float nz = std::sqrt(std::max(0.0f, 1 - rr));
      // Plasma on the sphere: ridges of noise are the filaments of light.
      float u = std::atan2(nx, nz) / kPi, v = std::asin(std::clamp(ny, -1.0f, 1.0f)) / kPi;
      float warp = swirl.fractal((u + 1) * 128, (v + 1) * 128, 4, 256, 3);
      float ridge = 1 - std::fabs(2 * fine.fractal((u + 1) * 128 + warp * 90,
                                                   (v + 1) * 128 + warp * 40, 6, 256, 3) -
                                  1);
      float filament = std::pow(ridge, 14.0f);
      float haze = std::pow(ridge, 3.0f);
      Rgb body = ramp({hexColour(0x060A38), hexColour(0x1A2A90), hexColour(0x3C78E0)},
                      std::clamp(0.2f + 0.5f * haze + 0.4f * nz * nz, 0.0f, 1.0f)) +
                 hexColour(0xB8F0FF) * (1.4f * filament);
      // Glass: brighter rim (fresnel), a hot core, a highlight up and left.
      float fresnel = std::pow(1 - nz, 2.5f);
      float core = std::pow(nz, 6.0f);
      float lx = -0.45f, ly = -0.55f, lz = 0.70f;
      float specular = std::pow(std::max(0.0f, nx * lx + ny * ly + nz * lz), 40.0f);
      Rgb col = body * (0.55f + 0.45f * nz) + hexColour(0x7AE6FF) * (1.1f * fresnel) +
                hexColour(0xFFFFFF) * (0.35f * core) + Rgb{1, 1, 1} * (1.4f * specular);
      c.blend(x, y, col, edge);
    }
  }
}

Mask figureMask(int w, int h) {
  Mask m(w, h);
  // Robe: narrow shoulders falling wide to the bottom edge.
  m.stamp(polygonMask(w, h,
                      {{20, 200},
                       {60, 186},
                       {104, 172},
                       {128, 164},
                       {160, 160},
                       {192, 164},
                       {216, 172},
                       {260, 186},
                       {300, 200}}),
          0, 0);
  // Hood: a rounded head with a drooping peak.
  m.stamp(polygonMask(w, h, ellipsePoints(160, 150, 22, 25)), 0, 0);
  m.stamp(polygonMask(w, h, {{140, 144}, {153, 122}, {161, 116}, {176, 132}, {182, 148}}), 0, 0);
  // Arms raised to the orb, bent at the elbows, the sleeves hanging from them.
  const std::vector<Point> left = {{112, 176}, {98, 160},  {84, 146},  {90, 136},
                                   {112, 122}, {126, 110}, {136, 112}, {132, 122},
                                   {112, 140}, {106, 148}, {118, 162}, {130, 170}};
  std::vector<Point> right;
  for (const Point& p : left) right.push_back({320 - p.x, p.y});
  m.stamp(polygonMask(w, h, left), 0, 0);
  m.stamp(polygonMask(w, h, right), 0, 0);
  // Sleeves: cloth hanging below the elbows.
  m.stamp(polygonMask(w, h, {{86, 144}, {104, 146}, {100, 172}, {80, 166}}), 0, 0);
  m.stamp(polygonMask(w, h, {{234, 144}, {216, 146}, {220, 172}, {240, 166}}), 0, 0);
  // Hands under the orb.
  m.stamp(polygonMask(w, h, ellipsePoints(133, 110, 6, 5)), 0, 0);
  m.stamp(polygonMask(w, h, ellipsePoints(187, 110, 6, 5)), 0, 0);
  return m;
}

void paintFigure(Canvas& c) {
  const Mask m = figureMask(c.width(), c.height());
  const Mask soft = m.blurred(2);
  const Mask shade = m.blurred(6);
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float a = m.at(x, y);
      if (a <= 0) continue;
      // Rim light: lit where the mask ends a step or two toward the orb.
      float dx = kOrbX - x, dy = kOrbY - y;
      float dl = std::sqrt(dx * dx + dy * dy) + 1e-3f;
      float facing = 0;
      for (float step : {1.5f, 3.0f}) {
        facing += 0.5f * (1 - soft.sample(static_cast<int>(std::lround(x + step * dx / dl)),
                                          static_cast<int>(std::lround(y + step * dy / dl))));
      }
      float inner = 1 - shade.at(x, y);  // near the outline
      float reach = std::exp(-dl / 90.0f);
      Rgb cloth = mix(hexColour(0x0C0818), hexColour(0x2A1640),
                      std::clamp((200 - y) / 90.0f, 0.0f, 1.0f) * 0.6f);
      // Folds: faint vertical streaks in the robe.
      float fold = 0.5f + 0.5f * std::sin(x * 0.35f + std::sin(y * 0.05f) * 3);
      cloth = cloth * (0.8f + 0.35f * fold * std::clamp((y - 150) / 50.0f, 0.0f, 1.0f));
      Rgb rim = hexColour(0x6AD8FF) * (2.2f * facing * reach) +
                hexColour(0x3A60C0) * (0.6f * inner * reach);
      c.blend(x, y, cloth + rim, a);
    }
  }
  // The dark of the hood, and the eyes in it.
  c.paint(polygonMask(c.width(), c.height(), ellipsePoints(160, 154, 12, 14)), 0, 0,
          hexColour(0x010003), 0.95f);
  for (float ex : {155.0f, 165.0f}) {
    for (int y = 144; y < 160; ++y) {
      for (int x = static_cast<int>(ex) - 6; x <= static_cast<int>(ex) + 6; ++x) {
        float dx = (x + 0.5f - ex), dy = (y + 0.5f - 152.0f) * 1.8f;
        float d2 = dx * dx + dy * dy;
        c.add(x, y,
              hexColour(0xFF5020) * (1.6f * std::exp(-d2 / 2.0f)) +
                  hexColour(0xFF2000) * (0.25f * std::exp(-d2 / 12.0f)));
      }
    }
  }
}

void paintMist(Canvas& c) {
  Noise n(51);
  for (int y = 150; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float f = n.fractal(x * 2.0f, y * 3.0f, 4, 640, 3);
      float amount = std::clamp((y - 150) / 50.0f, 0.0f, 1.0f) * std::clamp(f - 0.35f, 0.0f, 1.0f);
      c.add(x, y, hexColour(0x4A2A7A) * (0.55f * amount));
    }
  }
}

}  // namespace

Canvas paintOrbLord() {
  Canvas c(320, 200);
  paintNebula(c);
  paintOrbLight(c);
  paintFigure(c);
  paintOrb(c);
  paintMist(c);
  TextStyle gold;
  gold.fill = {hexColour(0xFFF4C0), hexColour(0xE0A040), hexColour(0x7A3A10), hexColour(0xF0C060)};
  gold.outline = hexColour(0x0A0402);
  gold.outlineWidth = 1;
  gold.glow = hexColour(0xFF6A20);
  gold.glowRadius = 3;
  gold.glowStrength = 0.5f;
  gold.bevel = 0.6f;
  TextMask title = renderText("DejaVuSerif-Bold.ttf", 15, "ORB  LORD", 2, 6);
  int top, bottom, left, right;
  inkRows(title.mask, top, bottom);
  inkColumns(title.mask, left, right);
  drawText(c, title, 312 - right, 194 - bottom, gold, top, bottom);
  return c;
}

void addOrbLord(Registry& registry) {
  const Canvas picture = paintOrbLord();
  Bytes palette(formats::kPaletteBytes, 0);
  placeColours(palette, 0, medianCut({&picture}, 255));
  placeColours(palette, 255, {{63, 63, 63}});  // the shards' colour, white to start
  registry.addMember("ORBLORD.PIX", ditherDiffused(picture, {&palette, 0, 255}));
  registry.addMember("ORBLORD.PAL", palette);
}

}  // namespace content
