// The Orb Lord: a hooded figure lifting a burning orb against a nebula, the
// picture the white sheet shatters to uncover. 255 colours in entries
// 0 … 254; entry 255 belongs to the shards while they fly, so no pixel uses
// it.
#include "content/orblord.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "content/image_dither.h"
#include "content/image_palette.h"
#include "content/image_text.h"

namespace content {
namespace {

// The orb's centre and radius in pixels. Nebula glow, rays, rim light and sphere are all measured
// from here, but the hands in figureMask are fixed points: moving the orb means moving them as
// well.
constexpr float kOrbX = 160, kOrbY = 74, kOrbR = 44;
constexpr float kPi = 3.14159265f;

void paintNebula(Canvas& c) {
  // Fixed seeds give the same gas on every run, and the two sources keep the blue gas independent
  // of the warm one.
  Noise a(21), b(22);
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float n = a.fractal(x, y, 3, 320, 5);
      float m = b.fractal(x + 40, y, 4, 320, 4);
      float dx = x - kOrbX, dy = y - kOrbY;
      float near = std::exp(-std::sqrt(dx * dx + dy * dy) / 110.0f);
      // Gas thickest along a band that falls from the upper left.
      float band = std::exp(-std::pow((y - 40 - x * 0.35f) / 70.0f, 2));
      // Noise below 0.38 gives no gas, only the orb's nearby glow. With n = 0.58 in the middle of
      // the band and far from the orb, t = 0.2 * 2.4 * 1.5 = 0.72, and the ramp is read at 0.61.
      float t = std::clamp((n - 0.38f) * 2.4f * (0.5f + band) + near * 0.3f, 0.0f, 1.0f);
      Rgb col = ramp({hexColour(0x020108), hexColour(0x16062E), hexColour(0x3E0E5E),
                      hexColour(0x8E1E6E), hexColour(0xE0583C), hexColour(0xFFB070)},
                     t * 0.85f);
      // A second, bluer gas drifting through.
      col = col + hexColour(0x0A3A70) * (std::clamp(m - 0.5f, 0.0f, 1.0f) * 0.9f);
      c.at(x, y) = col;
    }
  }
  // The standard fixes this generator's output, so the stars do not move between platforms. Each
  // star takes three draws, x, y and brightness; one draw more or less would move every later
  // star.
  std::mt19937 rng(23);
  for (int i = 0; i < 220; ++i) {
    int x = rng() % c.width(), y = rng() % c.height();
    float s = 0.2f + (rng() % 100) / 100.0f * 0.7f;
    c.add(x, y, Rgb{0.9f, 0.9f, 1.0f} * s);
    // Brightness runs from 0.2 to 0.893, so draws from 79 to 99, about one star in five, get a
    // faint cross.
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
      // Turns the direction into 0 to 1 around the orb. It is the only varying input to the noise,
      // so each streak keeps its strength along a straight line outward.
      float angle = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
      // Cubing thins the streaks: 0.5 drops to 0.125 while values near 1 stay.
      float streak = std::pow(rays.value(angle * 512, 3, 48, 512), 3.0f);
      // Zero inside the orb, so the light is at full strength there; paintOrb covers that disc
      // later.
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
      // The rim's opacity is already 0 from 1.02 on, so nothing visible is skipped.
      if (rr >= 1.04f) continue;
      // Opaque up to rr = 0.97, half at 0.995 and gone at 1.02, a fade of about one pixel at
      // radius 44.
      float edge = std::clamp((1.02f - rr) * 20.0f, 0.0f, 1.0f);  // anti-aliased rim
      // Height of the sphere toward the viewer: 1 in the middle, 0 at the rim. The max keeps the
      // root real for the rim pixels with rr above 1.
      float nz = std::sqrt(std::max(0.0f, 1 - rr));
      // Plasma on the sphere, twisted toward the poles.
      float u = std::atan2(nx, nz) / kPi, v = std::asin(std::clamp(ny, -1.0f, 1.0f)) / kPi;
      float twist = u * 0.7f + v * v * 1.5f;
      float p = swirl.fractal((twist + 1) * 128, (v + 1) * 128, 4, 256, 4);
      // Shifting the lookup by p bends this finer noise along the first one, so the two look like
      // one flow.
      float q = fine.fractal((u + 1) * 128 + p * 60, (v + 1) * 128, 8, 256, 3);
      // The sixth power leaves only the crests of the sine, which draws thin filaments: 0.5 falls
      // to about 0.016.
      float energy =
          std::clamp(std::pow(std::fabs(std::sin((p * 3 + q) * kPi * 2)), 6.0f), 0.f, 1.f);
      Rgb body = ramp({hexColour(0x02163A), hexColour(0x0A4C9A), hexColour(0x2AA8F0),
                       hexColour(0xC8F6FF), hexColour(0xFFFFFF)},
                      std::clamp(0.25f + 0.55f * q + 0.6f * energy, 0.0f, 1.0f));
      // Glass: brighter rim (fresnel), a hot core, a highlight up and left.
      float fresnel = std::pow(1 - nz, 2.5f);
      float core = std::pow(nz, 6.0f);
      // Direction of the highlight, close to unit length, so the dot product stays near 1 at most
      // and the power of 40 gives a small spot.
      float lx = -0.45f, ly = -0.55f, lz = 0.70f;
      float spec = std::pow(std::max(0.0f, nx * lx + ny * ly + nz * lz), 40.0f);
      Rgb col = body * (0.55f + 0.45f * nz) + hexColour(0x7AE6FF) * (1.1f * fresnel) +
                hexColour(0xFFFFFF) * (0.35f * core) + Rgb{1, 1, 1} * (1.4f * spec);
      // Blends rather than adds, so the sphere hides the figure behind it.
      c.blend(x, y, col, edge);
    }
  }
}

// Joins the body parts into one mask, from which paintFigure takes both its opacity and its light.
// The points are pixels of the 320 x 200 picture and do not scale with w and h.
Mask figureMask(int w, int h) {
  Mask m(w, h);
  // Robe: shoulders widening to the bottom corners.
  m.stamp(polygonMask(
              w, h,
              {{96, 200}, {112, 158}, {134, 140}, {160, 134}, {186, 140}, {208, 158}, {224, 200}}),
          0, 0);
  m.stamp(polygonMask(w, h,
                      {{10, 200},
                       {40, 180},
                       {90, 164},
                       {130, 154},
                       {160, 152},
                       {190, 154},
                       {230, 164},
                       {280, 180},
                       {310, 200}}),
          0, 0);
  // Hood: a rounded head with a drooping peak.
  m.stamp(polygonMask(w, h, ellipsePoints(160, 142, 25, 28)), 0, 0);
  m.stamp(polygonMask(w, h, {{137, 134}, {154, 110}, {162, 106}, {180, 124}, {185, 142}}), 0, 0);
  // Arms raised to the orb; the sleeves widen toward the shoulders.
  m.stamp(polygonMask(w, h,
                      {{70, 178},
                       {88, 152},
                       {110, 128},
                       {126, 110},
                       {138, 112},
                       {134, 130},
                       {124, 154},
                       {120, 176}}),
          0, 0);
  // The left arm mirrored about x = 160: each x is 320 minus its partner, so 70 becomes 250.
  // Change both together.
  m.stamp(polygonMask(w, h,
                      {{250, 178},
                       {232, 152},
                       {210, 128},
                       {194, 110},
                       {182, 112},
                       {186, 130},
                       {196, 154},
                       {200, 176}}),
          0, 0);
  // Hands under the orb.
  m.stamp(polygonMask(w, h, ellipsePoints(133, 110, 7, 6)), 0, 0);
  // Both hand centres lie 45 pixels from the orb's centre, just outside its radius of 44. The orb
  // is painted later and covers their inner parts, so they seem to cup it from behind.
  m.stamp(polygonMask(w, h, ellipsePoints(187, 110, 7, 6)), 0, 0);
  return m;
}

void paintFigure(Canvas& c) {
  const Mask m = figureMask(c.width(), c.height());
  // The narrow blur serves the rim light, the wide one the softer glow inside the outline.
  const Mask soft = m.blurred(2);
  const Mask shade = m.blurred(6);
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float a = m.at(x, y);
      if (a <= 0) continue;
      // Rim light: lit where the mask ends a step or two toward the orb.
      float dx = kOrbX - x, dy = kOrbY - y;
      // The small addend avoids a division by zero on the orb's centre pixel.
      float dl = std::sqrt(dx * dx + dy * dy) + 1e-3f;
      float facing = 0;
      // Each step adds at most one half, so facing stays within 0 to 1. Deep inside the figure
      // both samples are 1 and the rim light vanishes.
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
      // Folds fade in below row 150. Above it the cloth is a flat 0.8; near the bottom it swings
      // between 0.8 and about 1.15.
      cloth = cloth * (0.8f + 0.35f * fold * std::clamp((y - 150) / 50.0f, 0.0f, 1.0f));
      Rgb rim = hexColour(0x6AD8FF) * (2.2f * facing * reach) +
                hexColour(0x3A60C0) * (0.6f * inner * reach);
      c.blend(x, y, cloth + rim, a);
    }
  }
  // The dark of the hood, and the eyes in it.
  c.paint(polygonMask(c.width(), c.height(), ellipsePoints(160, 146, 13, 15)), 0, 0,
          hexColour(0x010003), 0.95f);
  // Added after the hood's dark, which would otherwise cover the eyes. The factor 1.8 squeezes
  // them vertically; a tight ember sits in a wider, weaker glow.
  for (float ex : {155.0f, 165.0f}) {
    for (int y = 138; y < 154; ++y) {
      for (int x = static_cast<int>(ex) - 6; x <= static_cast<int>(ex) + 6; ++x) {
        float dx = (x + 0.5f - ex), dy = (y + 0.5f - 146.0f) * 1.8f;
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
      // The height factor is 0 at row 150, so the mist has no visible upper edge. At row 175 with
      // f = 0.75 the amount is 0.5 * 0.4 = 0.2.
      float amount = std::clamp((y - 150) / 50.0f, 0.0f, 1.0f) * std::clamp(f - 0.35f, 0.0f, 1.0f);
      c.add(x, y, hexColour(0x4A2A7A) * (0.55f * amount));
    }
  }
}

}  // namespace

// Paints from back to front. The orb's light comes before the figure, which then stands dark
// against it; the orb comes after the hands; the mist veils the robe's foot, and the title goes on
// last so that nothing dims it.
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
  // Places the title by its measured ink, not its mask size, so its right edge stays at 312 and
  // its lower edge at 194 if the text or font changes.
  drawText(c, title, 312 - right, 194 - bottom, gold, top, bottom);
  return c;
}

// Paints once and derives both members from that one canvas and palette, so the pixel indices
// match the stored colours. The palette has to be filled before the dithering, which reads it
// through the pointer.
void addOrbLord(Registry& registry) {
  const Canvas picture = paintOrbLord();
  Bytes palette(768, 0);
  // Asks for 255 colours, not 256, which leaves the last entry free for the shards.
  placeColours(palette, 0, medianCut({&picture}, 255));
  placeColours(palette, 255, {{63, 63, 63}});  // the shards' colour, white to start
  registry.addMember("ORBLORD.PIX", ditherDiffused(picture, {&palette, 0, 255}));
  registry.addMember("ORBLORD.PAL", palette);
}

}  // namespace content
