/*
 * Paints the two intro titles in eight colours and turns them into indexed picture and palette
 * members. paintIntroTitle sets the lines of text on a full-height canvas, and introTitlePixels
 * averages its rows in pairs and dithers the result. The painting styles and the stored palette
 * both draw on kColours, so a change there alters the two together.
 */
#include "content/intro_titles.h"

#include <algorithm>
#include <cmath>

#include "content/image_dither.h"
#include "content/image_text.h"
#include "formats/intro_title_format.h"
#include "formats/palette_format.h"

namespace content {
namespace {

// Dark water blue, a violet rim, then embers to white: the letters read as
// warm light under cold water.
const std::vector<uint8_t> kColours = {
    2,  3,  10,  // 0: water
    9,  2,  16,  // 1: outline
    30, 8,  6,   // 2: deep ember
    47, 18, 4,   // 3: orange
    58, 34, 8,   // 4: amber
    63, 48, 18,  // 5: gold
    63, 59, 40,  // 6: pale gold
    63, 63, 63,  // 7: white
};

// Scales a 6-bit entry to the canvas range by dividing by 63, so colour 7 becomes exactly 1 in
// each channel.
Rgb colour(int k) {
  return {kColours[3 * k] / 63.0f, kColours[3 * k + 1] / 63.0f, kColours[3 * k + 2] / 63.0f};
}

TextStyle goldStyle(int glowRadius) {
  TextStyle s;
  // Seven even stops: white at the top, darkest at the fifth stop, two thirds of the way down,
  // then light again at the foot.
  s.fill = {colour(7), colour(6), colour(5), colour(4), colour(3), colour(4), colour(6)};
  s.outline = colour(1);
  s.outlineWidth = 2;
  s.glow = colour(3);
  s.glowRadius = glowRadius;
  s.glowStrength = 0.55f;
  s.bevel = 0.5f;
  return s;
}

void centred(Canvas& c, const TextMask& t, int cx, int cy, const TextStyle& s) {
  int top, bottom, left, right;
  inkRows(t.mask, top, bottom);
  inkColumns(t.mask, left, right);
  // Centres the ink, not the mask, so padding and trailing tracking do not shift it. With ink in
  // columns 14 to 113 and cx 160, the mask goes to x = 160 - 64 = 96 and the ink covers 110 to
  // 209, leaving 110 columns free on either side of a 320 canvas.
  drawText(c, t, cx - (left + right + 1) / 2, cy - (top + bottom + 1) / 2, s, top, bottom);
}

// A thin rule of embers that fades toward both ends.
void addRule(Canvas& c, int y, int halfWidth) {
  for (int x = 160 - halfWidth; x <= 160 + halfWidth; ++x) {
    // With halfWidth 110, fade is 1 at the centre, 0.75 at 55 pixels out and 0 at both ends.
    float fade = 1 - std::pow(std::fabs(x - 160.0f) / halfWidth, 2);
    c.blend(x, y, colour(4), 0.9f * fade);
    c.blend(x, y + 1, colour(2), 0.7f * fade);
  }
}

}  // namespace

const std::vector<uint8_t>& introTitleColours() { return kColours; }

Canvas paintIntroTitle(int k) {
  Canvas c(320, 200, colour(0));
  const char* font = "DejaVuSans-Bold.ttf";
  if (k == 0) {
    centred(c, renderText(font, 36, "LUMENFLARE", 1, 14), 160, 82, goldStyle(5));
    addRule(c, 122, 110);
    centred(c, renderText("DejaVuSerif-Bold.ttf", 24, "p r e s e n t s", 2, 8), 160, 146,
            goldStyle(3));
  } else {
    centred(c, renderText("DejaVuSerif-Bold.ttf", 22, "a journey", 2, 8), 160, 38, goldStyle(3));
    centred(c, renderText(font, 50, "BENEATH", 2, 14), 160, 92, goldStyle(5));
    centred(c, renderText(font, 26, "THE  SURFACE", 3, 10), 160, 148, goldStyle(4));
  }
  return c;
}

Bytes introTitlePixels(int k) {
  const Canvas full = paintIntroTitle(k);
  using formats::kIntroTitleRows, formats::kIntroTitleWidth;
  Canvas half(kIntroTitleWidth, kIntroTitleRows);
  for (int y = 0; y < kIntroTitleRows; ++y)
    for (int x = 0; x < kIntroTitleWidth; ++x)
      half.at(x, y) = mix(full.at(x, 2 * y), full.at(x, 2 * y + 1), 0.5f);
  // The dither is limited to the first eight entries, which keeps the black remainder of this
  // palette out of the choice. Its spread of 0.04 shifts a channel by at most 0.02, about 1.3
  // steps of 63, far less than the gap between colours 0 and 1.
  std::vector<uint8_t> palette(formats::kPaletteBytes, 0);
  std::copy(kColours.begin(), kColours.end(), palette.begin());
  // Ordered dithering keeps the open water exactly colour 0.
  Bytes pixels = ditherOrdered(half, {&palette, 0, int(formats::kIntroTitleColours)}, 0.04f);
  return pixels;
}

void addIntroTitles(Registry& registry) {
  Bytes palette(formats::kPaletteBytes, 0);
  std::copy(kColours.begin(), kColours.end(), palette.begin());
  registry.addMember("PRESEN00.PIX", introTitlePixels(0));
  registry.addMember("PRESEN00.PAL", palette);
  registry.addMember("PRESEN01.PIX", introTitlePixels(1));
  registry.addMember("PRESEN01.PAL", palette);
}

}  // namespace content
