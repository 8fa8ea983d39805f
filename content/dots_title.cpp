// The title card opens the dots effect. Its halves come in apart (the lower
// one rises from the bottom on the split screen, the upper one slides down
// from the top) before the whole card scrolls away, so each half carries a
// title of its own and nothing crosses the middle row. The first pixel and
// colour 0 are black: the card's layout in video memory fills the gaps with
// them.
#include "content/dots_title.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "content/image_dither.h"
#include "content/image_palette.h"
#include "content/image_text.h"
#include "formats/palette_format.h"

namespace content {
namespace {

// Glowing dots on a tilted plane, denser toward the middle row.
void addDotField(Canvas& c, int y0, int y1, unsigned seed, Rgb tint) {
  std::mt19937 rng(seed);
  for (int i = 0; i < 900; ++i) {
    float u = (rng() % 10000) / 10000.0f, v = (rng() % 10000) / 10000.0f;
    float x = u * c.width();
    float y = y0 + v * (y1 - y0);
    float centre = 1 - std::fabs((y - (y0 + y1) / 2.0f) / ((y1 - y0) / 2.0f));
    float b = (0.08f + 0.35f * (rng() % 100) / 100.0f) * (0.4f + 0.6f * centre);
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (iy < y0 || iy >= y1) continue;
    c.add(ix, iy, tint * b);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      if (iy + dy >= y0 && iy + dy < y1) c.add(ix + dx, iy + dy, tint * (b * 0.35f));
    }
  }
}

void centred(Canvas& c, const TextMask& t, int cx, int cy, const TextStyle& s) {
  int top, bottom, left, right;
  inkRows(t.mask, top, bottom);
  inkColumns(t.mask, left, right);
  drawText(c, t, cx - (left + right + 1) / 2, cy - (top + bottom + 1) / 2, s, top, bottom);
}

}  // namespace

Canvas paintDotsTitle() {
  Canvas c(320, 200);
  // Each half: a dark band that brightens toward its own middle.
  for (int y = 0; y < 200; ++y) {
    const int half = y < 100 ? 0 : 1;
    const float t = std::fabs((y % 100) - 50.0f) / 50.0f;
    Rgb core = half == 0 ? hexColour(0x2A1004) : hexColour(0x04142E);
    for (int x = 0; x < 320; ++x) {
      float side = std::fabs(x - 160.0f) / 160.0f;
      c.at(x, y) = core * std::clamp((1 - t * t) * (1 - side * side * 0.8f), 0.0f, 1.0f);
    }
  }
  addDotField(c, 2, 98, 5, hexColour(0xFFC070));
  addDotField(c, 102, 198, 6, hexColour(0x70D0FF));
  // Thin rules close each half off.
  for (int x = 0; x < 320; ++x) {
    float fade = 1 - std::pow(std::fabs(x - 160.0f) / 160.0f, 2);
    c.add(x, 96, hexColour(0xFF9A40) * (0.8f * fade));
    c.add(x, 103, hexColour(0x40B0FF) * (0.8f * fade));
  }

  TextStyle gold;
  // Polished brass: a bright sky above the letters' horizon, dark ground
  // below it, warming into a lit lower edge.
  gold.fill = {hexColour(0xFFFFF4), hexColour(0xFFE8A0), hexColour(0xE0A040), hexColour(0x7A3A08),
               hexColour(0x2A0E00), hexColour(0x9A5010), hexColour(0xF0B040), hexColour(0xFFE8A0)};
  gold.outline = hexColour(0x100400);
  gold.outlineWidth = 2;
  gold.glow = hexColour(0xFF7A20);
  gold.glowRadius = 6;
  gold.glowStrength = 0.8f;
  gold.bevel = 0.8f;
  centred(c, renderText("DejaVuSans-Bold.ttf", 74, "24000", 2, 14), 160, 50, gold);

  TextStyle ice;
  ice.fill = {hexColour(0xFFFFFF), hexColour(0xCFF4FF), hexColour(0x5AA8E8), hexColour(0x0A2A60),
              hexColour(0x020A20), hexColour(0x1E5AA0), hexColour(0x7AC8F8), hexColour(0xD8F8FF)};
  ice.outline = hexColour(0x000814);
  ice.outlineWidth = 2;
  ice.glow = hexColour(0x2090FF);
  ice.glowRadius = 6;
  ice.glowStrength = 0.8f;
  ice.bevel = 0.8f;
  centred(c, renderText("DejaVuSans-Bold.ttf", 46, "D O T S", 0, 14), 160, 138, ice);
  TextStyle caption;
  caption.fill = {hexColour(0xE0F6FF), hexColour(0x8CCBF0)};
  caption.outline = hexColour(0x000814);
  caption.outlineWidth = 1;
  centred(c, renderText("DejaVuSans-Bold.ttf", 9, "ALL  OF  THEM,  EVERY  FRAME", 2, 4), 160, 176,
          caption);
  // Keep the corners black: the screen around the card is colour 0.
  c.at(0, 0) = Rgb{};
  return c;
}

void addDotsTitle(Registry& registry) {
  const Canvas card = paintDotsTitle();
  Bytes palette(formats::kPaletteBytes, 0);
  placeColours(palette, 1, medianCut({&card}, 255));
  Bytes pixels = ditherDiffused(card, {&palette, 0, 256});
  pixels[0] = 0;
  registry.addMember("24000.PIX", std::move(pixels));
  registry.addMember("24000.PAL", palette);
}

}  // namespace content
