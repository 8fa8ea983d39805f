/*
 * Paints the arena and the stage on 320×200 canvases and packs each as a planar picture file with
 * its palette in front. Entries 0 to 191 of a palette are fitted to the painting, while 192 to 255
 * hold fixed ramps kept for the figures. The backgrounds are built first because every figure file
 * then receives a copy of the palette of the background it appears on.
 */
#include "content/rubber.h"

#include <algorithm>
#include <cmath>

#include "content/image_canvas.h"
#include "content/image_dither.h"
#include "content/image_palette.h"
#include "content/image_text.h"
#include "formats/planar_picture_format.h"

namespace content {
namespace {

// Entries 192-255: four 16-step ramps. On the arena one per figure; on the
// stage the dancer's skin, dress, hair and gold.
constexpr int kRampFirst = 192;

// Each call fills 16 entries, so the starts 192, 208, 224 and 240 cover everything up to 255. The
// figures' textures hold these indices directly, from matching constants in rubber_figures.cpp;
// moving a ramp here means moving it there.
void placeRamps(std::vector<uint8_t>& palette, bool stage) {
  auto place = [&](int first, const std::vector<Rgb>& stops) {
    placeColours(palette, first, rampColours(stops, 16));
  };
  if (stage) {
    place(192, {hexColour(0x3a1a10), hexColour(0xc07850), hexColour(0xfff0e0)});  // skin
    place(208, {hexColour(0x280418), hexColour(0xc01838), hexColour(0xff90a0)});  // dress
    place(224, {hexColour(0x080404), hexColour(0x402018), hexColour(0xa07050)});  // hair, shoes
    place(240, {hexColour(0x302000), hexColour(0xd0a020), hexColour(0xfff8c0)});  // gold
    return;
  }
  place(192, {hexColour(0x021004), hexColour(0x2f8a1c), hexColour(0xd8f070)});  // lizard
  place(208, {hexColour(0x180020), hexColour(0xb02890), hexColour(0xffc0f0)});  // tube
  place(224, {hexColour(0x000000), hexColour(0x1838c0), hexColour(0xc02020),
              hexColour(0xfff8f0)});                                            // eyeball
  place(240, {hexColour(0x201000), hexColour(0xb07810), hexColour(0xfff0a0)});  // ring
}

// The arena's frame in screen pixels (the points' bounds, widened by the
// figures' reach): a bevelled border round a dark floor.
void frame(Canvas& c, int left, int top, int right, int bottom, Rgb light, Rgb dark) {
  // Each pass draws the one-pixel rim w pixels outside the rectangle, so the border grows outward
  // and leaves the floor inside untouched.
  for (int w = 0; w < 4; ++w)
    for (int x = left - w; x <= right + w; ++x)
      for (int y = top - w; y <= bottom + w; ++y) {
        if (!c.inside(x, y)) continue;
        bool edge = x == left - w || x == right + w || y == top - w || y == bottom + w;
        if (!edge) continue;
        bool lit = x == left - w || y == top - w;
        c.at(x, y) = mix(lit ? light : dark, {0, 0, 0}, w * 0.15f);
      }
}

Canvas arenaPicture() {
  Canvas c(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      float t = y / 199.0f;
      Rgb sky = ramp({hexColour(0x100830), hexColour(0x281050), hexColour(0x080418)}, t);
      // The floor inside the arena: a receding grid of faint lines.
      if (x >= 16 && x <= 306 && y >= 50 && y <= 188) {
        // fmod keeps the sign of x - 161, so the absolute value is needed left of the centre: x =
        // 150 gives -11, which would pass the < 1 test and draw a line, while 11 does not.
        float gx = std::fabs(std::fmod(float(x - 161), 16.0f)),
              gy = std::fmod(float(y - 50), 12.0f);
        sky = mix(hexColour(0x06141e), hexColour(0x0c2a3c), (y - 50) / 138.0f);
        if (gx < 1 || gy < 1) sky = sky + Rgb{0.05f, 0.12f, 0.16f};
      }
      c.at(x, y) = sky;
    }
  frame(c, 15, 49, 307, 189, hexColour(0x90c0ff), hexColour(0x203060));
  TextMask title = renderText(std::string(kFontDir) + "DejaVuSans-Bold.ttf", 34, "RUBBER POLY", 2);
  int tl, tr, tt, tb;
  inkColumns(title.mask, tl, tr);
  inkRows(title.mask, tt, tb);
  TextStyle style;
  style.fill = {hexColour(0xfff0a0), hexColour(0xff8020), hexColour(0xa01060)};
  style.outline = hexColour(0x100008);
  style.outlineWidth = 2;
  style.glow = hexColour(0x6040ff);
  style.glowRadius = 6;
  style.glowStrength = 0.6f;
  style.bevel = 0.4f;
  // Centres the inked part, not the whole mask, on (160, 24): ink from column 10 to 290 has its
  // middle at 150, so the mask goes to x = 10.
  drawText(c, title, 160 - (tl + tr) / 2, 24 - (tt + tb) / 2, style, tt, tb);
  return c;
}

Canvas stagePicture() {
  Canvas c(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Red curtains in folds at both sides, a lit back wall, a wooden floor.
      float fold = 0.55f + 0.45f * std::sin(x * 0.35f);
      Rgb curtain = hexColour(0x801020) * fold;
      Rgb wall = mix(hexColour(0x302040), hexColour(0x605070),
                     std::max(0.0f, 1 - std::hypot(x - 160.0f, y - 100.0f) / 120.0f));
      Rgb px = (x < 80 || x > 240) ? curtain : wall;
      if (y < 30) px = hexColour(0x600818) * (0.6f + 0.4f * std::sin(x * 0.2f));  // the valance
      if (y >= 178) {
        float plank = std::fmod(float(x) + (y - 178) * (x - 160) * 0.05f, 24.0f) < 1 ? 0.6f : 1.0f;
        px = mix(hexColour(0x603818), hexColour(0x301808), (y - 178) / 22.0f) * plank;
      }
      c.at(x, y) = px;
    }
  // The spotlight's circle on the floor under the dancer.
  for (int y = 160; y < 200; ++y)
    for (int x = 60; x < 260; ++x) {
      // d reaches 1 on an ellipse with radii of 100 columns and 14 rows, where the added light
      // fades to nothing.
      float d = std::hypot((x - 160) / 100.0f, (y - 182) / 14.0f);
      if (d < 1) c.add(x, y, Rgb{0.25f, 0.22f, 0.12f} * (1 - d));
    }
  // Drawn after the light, which reaches up to row 168 and would otherwise tint the lower border.
  frame(c, 92, 70, 228, 175, hexColour(0xd0a060), hexColour(0x402010));
  return c;
}

Bytes planarPicture(const Canvas& c, bool stage) {
  std::vector<uint8_t> palette(formats::kPaletteBytes, 0);
  placeColours(palette, 0, medianCut({&c}, kRampFirst));
  placeRamps(palette, stage);
  // The dither gets entries 0 to 191 only, so no background pixel takes a figure's ramp colour. It
  // needs the fitted colours already in the palette.
  return formats::writePlanarPicture(palette, ditherDiffused(c, {&palette, 0, kRampFirst}));
}

}  // namespace

Bytes rubberBackground(bool stage) {
  return planarPicture(stage ? stagePicture() : arenaPicture(), stage);
}

void addRubber(Registry& registry) {
  const Bytes arena = rubberBackground(false), stage = rubberBackground(true);
  registry.addMember("FBACK.GI4", arena);
  registry.addMember("DBACK.GI4", stage);
  const char* names[5] = {"F0.FIG", "F1.FIG", "F2.FIG", "F3.FIG", "D0.FIG"};
  for (int i = 0; i < 5; ++i) {
    // Figure 4 is the dancer, whose texture indices mean skin, dress, hair and gold only in the
    // stage's palette.
    const Bytes& back = i == 4 ? stage : arena;
    registry.addMember(
        names[i], rubberFigureFile(rubberMesh(i), i,
                                   Bytes(back.begin(), back.begin() + formats::kPaletteBytes)));
  }
}

}  // namespace content
