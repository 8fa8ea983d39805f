/*
 * Paints the morph's name panels and interlude picture, turns every picture into palette indexes
 * and registers the results. The interlude has a palette of its own, while the portraits and name
 * panels are reduced together to one shared palette. So addMorph paints all of them first, then
 * picks the colours, then dithers, and it derives the half-way table from the finished palette.
 */
#include "content/morph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "content/image_dither.h"
#include "content/image_palette.h"
#include "content/image_text.h"
#include "formats/morph_format.h"
#include "formats/palette_format.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Name {
  const char* first;
  const char* last;
  unsigned tint;
};
// Indexed by person, in step with the portraits: addMorph pairs entry k with
// paintMorphPortrait(k).
const Name kNames[kMorphPeople] = {
    {"NORA", "LINDH", 0x4A78C8},  {"OMAR", "REYES", 0xC86A3A},  {"MEI", "TANAKA", 0xC84A78},
    {"JONAS", "BERG", 0x4AA878},  {"AMARA", "OKOYE", 0xD8A838}, {"LUCA", "FERRI", 0x8A5AC8},
    {"SOFIA", "NOVAK", 0x3AA8C8}, {"ERIK", "STAHL", 0xA8A8A8},
};

// Centres the ink, not the text box, on x = 44, half the panel's width. Ink from column 4 to 44
// gives x = 44 - 20 - 4 = 20, which puts it on 24 ... 64.
void centredLine(Canvas& c, const std::string& text, int size, int centreY, const TextStyle& s) {
  TextMask t = renderText("DejaVuSans-Bold.ttf", size, text, 1, 4);
  int top, bottom, left, right;
  inkRows(t.mask, top, bottom);
  inkColumns(t.mask, left, right);
  drawText(c, t, 44 - (right - left) / 2 - left, centreY - (bottom - top) / 2 - top, s, top,
           bottom);
}

}  // namespace

Canvas paintMorphName(int person) {
  const Name& n = kNames[person];
  Canvas c(formats::kMorphNameWidth, formats::kMorphNameHeight);
  Rgb tint = hexColour(n.tint);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 88; ++x) {
      float t = y / 199.0f;
      // A cosine ease from near black at the top (weight 0) to a quarter of the tint at the bottom
      // (weight 1); row 199 gives t = 1 exactly.
      c.at(x, y) = mix(hexColour(0x06060C), tint * 0.25f, 0.5f - 0.5f * std::cos(float(kPi) * t));
    }
  // A thin frame line and a rule under the name.
  for (int y = 60; y < 140; ++y) c.at(6, y) = tint * 0.8f;
  for (int x = 12; x < 76; ++x) c.at(x, 118) = tint;
  TextStyle s;
  s.fill = {hexColour(0xFFFFFF), tint + hexColour(0x202020)};
  s.outline = hexColour(0x000000);
  s.outlineWidth = 1;
  s.shadow = hexColour(0x000000);
  s.shadowDx = 1, s.shadowDy = 1, s.shadowOpacity = 0.6f;
  centredLine(c, n.first, 15, 88, s);
  TextStyle small = s;
  small.fill = {tint + hexColour(0x404040), tint};
  centredLine(c, n.last, 12, 106, small);
  return c;
}

// A spiral of glowing gas in a dark field of stars, the caption below.
Canvas paintMorphInterlude() {
  Canvas c(formats::kMorphInterludeWidth, formats::kMorphInterludeHeight);
  Noise n(91), stars(92);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 320; ++x) {
      float dx = (x - 160) / 140.0f, dy = (y - 170) / 140.0f;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::atan2(dy, dx);
      // The factor 2 makes two arms and joins up where atan2 jumps from pi to -pi; -6 * r winds
      // them, a crest lying at a = 3 * r.
      float arm = 0.5f + 0.5f * std::cos(2 * a - 6 * r);
      float gas = n.fractal(float(x), float(y), 8, 320, 5);
      float v = std::clamp(arm * gas * 1.6f * std::exp(-r * 1.4f), 0.0f, 1.2f);
      Rgb col = ramp({hexColour(0x05030C), hexColour(0x301050), hexColour(0xB03070),
                      hexColour(0xFFB060), hexColour(0xFFFFE0)},
                     std::clamp(v, 0.0f, 1.0f));
      float s = stars.value(float(x), float(y), 160, 320);
      // Only the noise peaks become stars: 0.98 adds half of white, 0.93 and below nothing.
      if (s > 0.93f) col = col + hexColour(0xFFFFFF) * ((s - 0.93f) * 10);
      c.at(x, y) = col;
    }
  TextStyle t;
  t.fill = {hexColour(0xFFFFFF), hexColour(0xFFC070), hexColour(0xC04080)};
  t.outline = hexColour(0x100010);
  t.outlineWidth = 1;
  t.glow = hexColour(0xB03070);
  t.glowRadius = 5;
  t.glowStrength = 0.7f;
  const char* lines[] = {"FACES", "IN FLUX"};
  for (int i = 0; i < 2; ++i) {
    TextMask m = renderText("DejaVuSans-Bold.ttf", 30, lines[i], 2, 8);
    int top, bottom, left, right;
    inkRows(m.mask, top, bottom);
    inkColumns(m.mask, left, right);
    drawText(c, m, 160 - (right - left) / 2 - left, 320 + 40 * i - top, t, top, bottom);
  }
  return c;
}

Bytes morphMeshFile(const std::array<Point, 40>& mesh) {
  Bytes file(81);
  file[0] = 40;
  for (int i = 0; i < 40; ++i) {
    // Clamp before the cast, or a point outside the picture would wrap round in the byte. 231.6
    // rounds to 232 and is stored as 233.
    file[1 + 2 * i] = uint8_t(std::clamp(int(std::lround(mesh[i].x)), 0, 232) + 1);
    file[2 + 2 * i] = uint8_t(std::clamp(int(std::lround(mesh[i].y)), 0, 200) + 1);
  }
  return file;
}

void addMorph(Registry& registry) {
  const Canvas interlude = paintMorphInterlude();
  Bytes chaos(formats::kPaletteBytes, 0);
  placeColours(chaos, 1, medianCut({&interlude}, 255));
  registry.addMember("CHAOS4C2.PIX", ditherDiffused(interlude, {&chaos, 0, 256}));
  registry.addMember("CHAOS4C2.PAL", chaos);

  std::vector<MorphPortrait> portraits;
  std::vector<Canvas> names;
  for (int k = 0; k < kMorphPeople; ++k) {
    portraits.push_back(paintMorphPortrait(k));
    names.push_back(paintMorphName(k));
  }
  // The pointers are taken only now that both vectors are full, since a push_back may move the
  // elements.
  std::vector<const Canvas*> all;
  for (auto& p : portraits) all.push_back(&p.picture);
  for (auto& n : names) all.push_back(&n);
  Bytes palette(formats::kPaletteBytes, 0);  // entry 0 stays black: the unused screen columns
  placeColours(palette, 1, medianCut(all, 255));
  for (int k = 0; k < kMorphPeople; ++k) {
    std::string digit(1, char('0' + k));
    // The portraits draw on the entries from 1 up, which leaves entry 0 out of them; the name
    // panels below may use it.
    registry.addMember("FOTO" + digit + ".PIX",
                       ditherDiffused(portraits[k].picture, {&palette, 1, 255}, 0.6f));
    registry.addMember("FOTO" + digit + ".NET", morphMeshFile(portraits[k].mesh));
    registry.addMember("NAME" + digit + ".PIX", ditherDiffused(names[k], {&palette, 0, 256}));
  }
  registry.addMember("FOTO0.PAL", palette);
  Bytes halfway(formats::kHalfwayTableBytes);
  formats::buildHalfwayTable(palette.data(), halfway.data());
  registry.addMember("FOTOS.XPL", halfway);
}

}  // namespace content
