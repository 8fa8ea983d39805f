#include "content/waves.h"

#include <algorithm>
#include <cmath>

#include "content/image_dither.h"
#include "content/image_palette.h"
#include "content/image_text.h"
#include "formats/palette_format.h"
#include "formats/waves_format.h"

namespace content {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLavaTop = 136;

// A dusky cave: violet above, glowing red toward the lava.
void paintCave(Canvas& c) {
  Noise n(61);
  for (int y = 0; y < kLavaTop; ++y)
    for (int x = 0; x < 320; ++x) {
      float t = y / float(kLavaTop);
      Rgb base = ramp({hexColour(0x0C0618), hexColour(0x2A0C30), hexColour(0x6A1418)}, t);
      float rock = n.fractal(float(x), float(y), 8, 320, 4);
      c.at(x, y) = base * (0.7f + 0.6f * rock);
    }
}

// Molten rock: bright seams of yellow in a dark crust, hotter at the top.
void paintLava(Canvas& c) {
  Noise n(62), seams(63);
  for (int y = kLavaTop; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      float depth = (y - kLavaTop) / 64.0f;
      float v = seams.fractal(float(x), float(y) * 2.5f, 10, 320, 4);
      float seam = std::clamp(1 - std::fabs(v - 0.5f) * 6, 0.0f, 1.0f);
      float crust = n.fractal(float(x), float(y) * 2, 6, 320, 3);
      Rgb hot =
          ramp({hexColour(0x300400), hexColour(0xB02000), hexColour(0xFF7A10), hexColour(0xFFE070)},
               std::clamp(0.25f + 0.5f * crust + 0.6f * seam - 0.2f * depth, 0.0f, 1.0f));
      c.at(x, y) = hot;
    }
}

// The creature: a round-bellied imp with horns, big eyes and a grin,
// leaning out of the dark on the left and lit from the lava below.
void paintCreature(Canvas& c) {
  const Rgb skin = hexColour(0x3C8A4A), shade = hexColour(0x123018), lit = hexColour(0xFFB060);
  Mask body = polygonMask(320, 200, ellipsePoints(84, 104, 50, 40)).blurred(1);
  Mask head = polygonMask(320, 200, ellipsePoints(86, 56, 38, 32)).blurred(1);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      float a = std::max(body.at(x, y), head.at(x, y));
      if (a <= 0) continue;
      float below = std::clamp((y - 40) / 100.0f, 0.0f, 1.0f);
      float side = std::clamp((x - 40) / 90.0f, 0.0f, 1.0f);
      Rgb col = mix(shade, skin, 0.4f + 0.6f * side);
      col = col + lit * (0.45f * below * below);
      c.blend(x, y, col, a);
    }
  const Rgb horn = hexColour(0xE8D8B0);
  c.paint(polygonMask(320, 200, {{58, 34}, {40, 4}, {70, 28}}).blurred(1), 0, 0, horn);
  c.paint(polygonMask(320, 200, {{104, 28}, {132, 2}, {116, 36}}).blurred(1), 0, 0, horn);
  for (float ex : {72.0f, 102.0f}) {
    c.paint(polygonMask(320, 200, ellipsePoints(ex, 52, 11, 12)), 0, 0, hexColour(0xFFF8E0));
    c.paint(polygonMask(320, 200, ellipsePoints(ex + 3, 54, 5, 6)), 0, 0, hexColour(0x100808));
    c.paint(polygonMask(320, 200, ellipsePoints(ex + 1, 51, 1.6f, 1.6f)), 0, 0,
            hexColour(0xFFFFFF));
  }
  std::vector<Point> grin;
  for (int i = 0; i <= 16; ++i) {
    float t = float(kPi) * i / 16;
    grin.push_back({86 + 22 * std::cos(t), 72 + 12 * std::sin(t)});
  }
  c.paint(polygonMask(320, 200, grin), 0, 0, hexColour(0x2A0808));
  for (int k = 0; k < 5; ++k) {
    float x = 70 + 8 * k;
    c.paint(polygonMask(320, 200, {{x, 72}, {x + 6, 72}, {x + 3, 78}}), 0, 0, hexColour(0xF0F0E0));
  }
  // Little arms reaching toward the caption.
  c.paint(polygonMask(320, 200, {{124, 100}, {160, 84}, {164, 90}, {128, 110}}).blurred(1), 0, 0,
          skin);
  c.paint(polygonMask(320, 200, ellipsePoints(164, 86, 6, 5)), 0, 0, skin + lit * 0.2f);
}

void paintCaption(Canvas& c) {
  TextStyle fire;
  fire.fill = {hexColour(0xFFFFF0), hexColour(0xFFD060), hexColour(0xE05010)};
  fire.outline = hexColour(0x100404);
  fire.outlineWidth = 1;
  fire.glow = hexColour(0xFF4010);
  fire.glowRadius = 4;
  fire.glowStrength = 0.6f;
  fire.bevel = 0.5f;
  const char* lines[] = {"WANT SOME", "REAL-TIME", "MORPHING?"};
  for (int i = 0; i < 3; ++i) {
    TextMask t = renderText("DejaVuSans-Bold.ttf", 18, lines[i], 1, 6);
    int top, bottom, left, right;
    inkRows(t.mask, top, bottom);
    inkColumns(t.mask, left, right);
    int width = right - left;
    drawText(c, t, 238 - width / 2 - left, 18 + 34 * i - top, fire, top, bottom);
  }
}

}  // namespace

Canvas paintWavesPicture() {
  Canvas c(320, 200);
  paintCave(c);
  paintLava(c);
  paintCreature(c);
  paintCaption(c);
  return c;
}

// Rings travel outward from the band's middle: four wave crests across the
// 128 rings, one period every 64 frames, strongest at the centre and
// dying away outward. The
// heights stay within 44 ... 156.
Bytes wavesHeights() {
  constexpr int frames = int(formats::kWavesFrames), rings = int(formats::kWavesRings);
  Bytes out(formats::kWavesHeightBytes);
  for (int f = 0; f < frames; ++f)
    for (int i = 0; i < rings; ++i) {
      double amplitude = 56 * std::exp(-i / 60.0);
      double v = formats::kWavesRestLevel + amplitude * std::sin(2 * kPi * (i / 32.0 - f / 64.0));
      out[formats::wavesHeightIndex(uint32_t(f), uint32_t(i))] =
          uint8_t(std::clamp(std::lround(v), 44l, 156l));
    }
  return out;
}

// Row r, column c of the quarter: the sample 31 - r rows from the bottom
// at column 159 - c, so entry 0 is the middle of the band. Depth rows count
// more than columns: the band is a floor seen at a slant.
Bytes wavesMap() {
  constexpr int rows = int(formats::kWavesMapRows), columns = int(formats::kWavesMapColumns);
  constexpr long lastRing = long(formats::kWavesRings) - 1;
  Bytes out(formats::kWavesMapBytes);
  const double far = std::sqrt(160.0 * 160.0 + (32 * 3.0) * (32 * 3.0));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      double dx = c + 0.5, dy = (r + 0.5) * 3.0;
      out[formats::wavesMapIndex(uint32_t(r), uint32_t(c))] =
          uint8_t(std::min(lastRing, std::lround(std::sqrt(dx * dx + dy * dy) * lastRing / far)));
    }
  return out;
}

void addWaves(Registry& registry) {
  const Canvas picture = paintWavesPicture();
  Bytes palette(formats::kPaletteBytes, 0);
  placeColours(palette, 0, medianCut({&picture}, 256));
  registry.addMember("WAVTEX.PIX", ditherDiffused(picture, {&palette, 0, 256}));
  registry.addMember("WAVTEX.PAL", palette);
  registry.addMember("WAVHS.DAT", wavesHeights());
  registry.addMember("WAVMAP.DAT", wavesMap());
}

}  // namespace content
