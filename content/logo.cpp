/*
 * Paints a picture and a tiling texture as floating-point colour, then reduces both to palette
 * indices and registers them. Each painter works from back to front: the background and its added
 * light come first, and the letters are mixed over them. Letter positions come from the measured
 * ink of the rendered text, not from its mask size. The texture wraps every step that reaches past
 * an edge. Both canvases must be finished before the palette is built, because its colours are
 * chosen from the two together.
 */
#include "content/logo.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "content/image_dither.h"
#include "content/image_palette.h"
#include "content/image_text.h"
#include "formats/palette_format.h"

namespace content {
namespace {

// Chrome: sky above the horizon line of the letters, dark ground below it,
// warming into a bright rim at the bottom.
const std::vector<Rgb>& chrome() {
  static const std::vector<Rgb> stops = {
      hexColour(0xFFFFFF), hexColour(0xCFE6FF), hexColour(0x6E9CD8), hexColour(0x2A3C78),
      hexColour(0x120C2A), hexColour(0x7A3A52), hexColour(0xE88A4A), hexColour(0xFFE2A0)};
  return stops;
}

Rgb skyAt(float t) {
  return ramp({hexColour(0x02020A), hexColour(0x0A0A2C), hexColour(0x24104A), hexColour(0x3A0E44),
               hexColour(0x0C0418)},
              t);
}

// The fixed seed gives the same stars on every run, as long as the order of the draws from rng
// stays the same.
void addStars(Canvas& c, unsigned seed, int count, bool wrap) {
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) {
    int x = rng() % c.width(), y = rng() % c.height();
    // Brightness runs from 0.15 to about 0.74, so roughly a quarter of the stars pass the 0.6 test
    // and get a dim cross around them.
    float b = 0.15f + (rng() % 100) / 100.0f * 0.6f;
    Rgb tint = (rng() & 1) ? Rgb{0.8f, 0.9f, 1.0f} : Rgb{1.0f, 0.9f, 0.8f};
    c.add(x, y, tint * b);
    if (b > 0.6f) {
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int nx = x + dx, ny = y + dy;
        // Adding the size before the remainder keeps it from going negative: -1 on a width of 256
        // becomes 255.
        if (wrap) nx = (nx + c.width()) % c.width(), ny = (ny + c.height()) % c.height();
        c.add(nx, ny, tint * (b * 0.3f));
      }
    }
  }
}

// A lens flare: core, soft halo, a long horizontal streak and faint rings.
void addFlare(Canvas& c, float fx, float fy, float size) {
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      float dx = x - fx, dy = y - fy;
      // Distance is measured in units of size, so the whole flare scales with it: at size 64 the
      // ring at 1.35 has a radius of about 86 pixels.
      float d = std::sqrt(dx * dx + dy * dy) / size;
      Rgb light{};
      light = light + Rgb{1.0f, 0.95f, 0.9f} * (1.6f * std::exp(-d * d * 18));
      light = light + Rgb{0.5f, 0.35f, 0.9f} * (0.45f * std::exp(-d * 2.2f));
      // Falls off slowly along x and fast along y. At size 64 it drops to 1/e after about 205
      // pixels sideways but after little more than 2 up or down.
      float streak =
          std::exp(-std::fabs(dy) / (size * 0.035f)) * std::exp(-std::fabs(dx) / (size * 3.2f));
      light = light + Rgb{0.55f, 0.75f, 1.0f} * (0.9f * streak);
      float vertical =
          std::exp(-std::fabs(dx) / (size * 0.03f)) * std::exp(-std::fabs(dy) / (size * 0.9f));
      light = light + Rgb{0.6f, 0.7f, 1.0f} * (0.35f * vertical);
      float ring = std::exp(-std::pow((d - 1.35f) / 0.06f, 2));
      light = light + Rgb{0.25f, 0.5f, 0.6f} * (0.12f * ring);
      c.add(x, y, light);
    }
  }
}

// A floor grid in perspective below the horizon, as a glow of lines.
void addGrid(Canvas& c, int horizon, Rgb colour) {
  // Starting one row below the horizon keeps the division for depth from meeting zero.
  for (int y = horizon + 1; y < c.height(); ++y) {
    float depth = 40.0f / (y - horizon);  // distance of this row
    // Fades the grid out over the 60 rows nearest the horizon, where its lines crowd together.
    float fade = std::clamp((y - horizon) / 60.0f, 0.0f, 1.0f);
    for (int x = 0; x < c.width(); ++x) {
      float wx = (x - c.width() / 2.0f) * depth / 6.0f;
      float wz = depth * 4;
      // Grid lines lie at whole world coordinates, so this is the distance to the nearest one.
      float lx = std::fabs(wx - std::round(wx));
      float lz = std::fabs(wz - std::round(wz));
      float px = 0.5f * depth / 6.0f;  // one pixel in world units across
      // The second divisor is 1.2 times the change of wz from one row to the next, so cross lines
      // keep about the same thickness on screen at any depth. At 40 rows below the horizon depth
      // is 1 and that change is 0.1.
      float line = std::max(std::clamp(1 - lx / (px * 1.2f), 0.0f, 1.0f),
                            std::clamp(1 - lz / (depth * depth / 40.0f * 4 * 1.2f), 0.0f, 1.0f));
      c.add(x, y, colour * (line * fade * 0.8f));
    }
  }
}

// Tries sizes from 90 down in steps of 2 and returns the first whose ink fits. The result holds
// only for the same font and tracking; 8 is returned unmeasured when nothing fits.
int fitSize(const std::string& font, const std::string& text, int maxWidth, int tracking) {
  for (int size = 90; size > 8; size -= 2) {
    TextMask t = renderText(font, size, text, tracking, 4);
    int l, r;
    inkColumns(t.mask, l, r);
    if (r - l + 1 <= maxWidth) return size;
  }
  return 8;
}

// Only the picture uses this style. The texture repeats the outline, glow and bevel values in its
// own wrapping code, so a change here does not reach it.
TextStyle logoStyle() {
  TextStyle s;
  s.fill = chrome();
  s.outline = hexColour(0x06040E);
  s.outlineWidth = 2;
  s.glow = hexColour(0x6A5CFF);
  s.glowRadius = 5;
  s.glowStrength = 0.9f;
  s.shadow = hexColour(0x000000);
  s.shadowDx = 3;
  s.shadowDy = 4;
  s.shadowOpacity = 0.7f;
  s.bevel = 0.9f;
  return s;
}

constexpr const char* kLogoFont = "DejaVuSansCondensed-Bold.ttf";

}  // namespace

Canvas paintLogoPicture() {
  Canvas c(320, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) c.at(x, y) = skyAt(y / 199.0f);
  }
  addStars(c, 7, 140, false);
  // The glow loop below is centred on the same row 128; the two must move together.
  addGrid(c, 128, hexColour(0xC040FF));
  // The horizon glows where the grid meets the sky.
  for (int y = 0; y < 200; ++y) {
    float g = std::exp(-std::fabs(y - 128.0f) / 6.0f);
    for (int x = 0; x < 320; ++x) c.add(x, y, Rgb{0.9f, 0.3f, 0.7f} * (0.5f * g));
  }
  const std::string word = "LUMENFLARE";
  const int size = fitSize(kLogoFont, word, 296, 1);
  TextMask text = renderText(kLogoFont, size, word, 1, 12);
  int top, bottom, left, right;
  inkRows(text.mask, top, bottom);
  inkColumns(text.mask, left, right);
  // Centres the ink: with columns 12 to 301, x is 3 and the letters cover 15 to 304, leaving 15
  // pixels on either side.
  const int x = 160 - (left + right + 1) / 2;
  const int y = 84 - (top + bottom + 1) / 2;
  // Drawn before the letters, so they cover the large flare.
  addFlare(c, x + right - 16.0f, y + top + 1.0f, 64);
  drawText(c, text, x, y, logoStyle(), top, bottom);
  // A small spark on the flare's core sits over the letters.
  addFlare(c, x + right - 16.0f, y + top + 1.0f, 16);
  TextMask sub = renderText("DejaVuSans-Bold.ttf", 9, "A  REAL-TIME  DEMO  FOR  VGA", 2, 6);
  int st, sb, sl, sr;
  inkRows(sub.mask, st, sb);
  inkColumns(sub.mask, sl, sr);
  TextStyle small;
  small.fill = {hexColour(0xFFFFFF), hexColour(0x9FD8FF)};
  small.outline = hexColour(0x100820);
  small.outlineWidth = 1;
  small.glow = hexColour(0x40A0FF);
  small.glowRadius = 3;
  small.glowStrength = 0.6f;
  // Subtracting st puts the first inked row of the small line exactly 14 rows below the last inked
  // row of the word.
  drawText(c, sub, 160 - (sl + sr + 1) / 2, y + bottom + 14 - st, small, st, sb);
  return c;
}

Canvas paintLogoTexture() {
  constexpr int kSide = 256;
  Canvas c(kSide, kSide);
  Noise noise(11);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      float n = noise.fractal(x, y, 4, kSide, 4);
      // The sine repeats every 128 rows, so the bands meet at the tile's top and bottom edges.
      float band = 0.5f + 0.5f * std::sin(6.2831853f * (y / 128.0f));  // two bands a tile
      c.at(x, y) =
          ramp({hexColour(0x04030E), hexColour(0x1A0C40), hexColour(0x4A1460), hexColour(0x8A2A6A)},
               std::clamp(n * 0.9f + band * 0.25f - 0.15f, 0.0f, 1.0f));
    }
  }
  addStars(c, 13, 90, true);
  // Two rows of the word, the second shifted by half a tile: wrapped around,
  // the letters run on without a seam.
  const std::string word = "LUMENFLARE";
  const int size = 40;
  TextMask text = renderText(kLogoFont, size, word, 1, 0);
  int top, bottom, left, right;
  inkRows(text.mask, top, bottom);
  inkColumns(text.mask, left, right);
  Mask ink(kSide, kSide);
  std::vector<float> fillT(size_t(kSide) * kSide, 0);
  // The rows are 128 apart inside the tile and also across the wrap.
  const int rowY[2] = {64, 192};
  for (int row = 0; row < 2; ++row) {
    const int ox = (row == 0 ? 0 : kSide / 2) - left;
    const int oy = rowY[row] - (top + bottom) / 2;
    // The word is wider than the tile: the wrap lets its end overlap its
    // start a little, so the letters are spaced to the tile instead.
    const float scale = float(kSide) / float(right - left + 1 + 18);
    for (int yy = 0; yy < text.mask.height(); ++yy) {
      for (int xx = 0; xx < kSide; ++xx) {
        // Maps the tile's 256 columns onto the ink plus 18 more, which leave the gap before the
        // word repeats. Only the width is scaled: ink 302 columns wide shrinks to 0.8.
        float sx = xx / scale + left;
        int ix = static_cast<int>(sx);
        float fx = sx - ix;
        // Blends the two nearest source columns: sx = 10.25 takes three quarters of column 10 and
        // one quarter of column 11.
        float v = text.mask.sample(ix, yy) * (1 - fx) + text.mask.sample(ix + 1, yy) * fx;
        if (v <= 0) continue;
        // Adding left cancels the -left in ox, so the first row starts at column 0 and the second
        // at 128. The double remainder for ty also handles a negative row: -3 becomes 253.
        int tx = (xx + ox + left + kSide) % kSide, ty = ((oy + yy) % kSide + kSide) % kSide;
        // Where letters overlap, the stronger coverage wins and brings its own fill position with
        // it.
        if (v > ink.at(tx, ty)) {
          ink.at(tx, ty) = v;
          // Height within the letters, 0 at the top of the ink and 1 at the bottom, kept for the
          // chrome ramp in the final pass.
          fillT[size_t(ty) * kSide + tx] = (yy - top) / float(std::max(1, bottom - top));
        }
      }
    }
  }
  // Passing true wraps the growth and the blurs, so outline, glow and shadow carry on across the
  // tile's edges.
  Mask outline = ink.grown(2, true);
  Mask glow = outline.blurred(5, true);
  Mask shadow = outline.blurred(2, true);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      Rgb& p = c.at(x, y);
      // Order matters from here: the shadow darkens the background, the glow adds light, the
      // outline covers both and the letter goes on top.
      p = mix(p, Rgb{}, 0.7f * shadow.sample(x - 3, y - 3, true));
      p = p + hexColour(0x6A5CFF) * (0.9f * glow.at(x, y));
      p = mix(p, hexColour(0x06040E), outline.at(x, y));
      float a = ink.at(x, y);
      if (a > 0) {
        Rgb f = ramp(chrome(), fillT[size_t(y) * kSide + x]);
        // Negative on edges facing the upper left, which are mixed towards white, and positive on
        // those facing the lower right, which darken. A full step of 1 leaves 0.3 of the colour;
        // flat insides give 0 and stay as they are.
        float slope = ink.sample(x - 1, y - 1, true) - ink.sample(x + 1, y + 1, true);
        f = slope < 0 ? mix(f, Rgb{1, 1, 1}, -slope * 0.9f) : f * (1 - slope * 0.7f);
        p = mix(p, f, a);
      }
    }
  }
  return c;
}

void addLogo(Registry& registry) {
  const Canvas picture = paintLogoPicture();
  const Canvas texture = paintLogoTexture();
  Bytes palette(formats::kPaletteBytes, 0);
  // Entry 0 stays black; 255 colours shared by the picture and the texture.
  placeColours(palette, 1, medianCut({&picture, &texture}, 255));
  registry.addMember("LOGO1.PAL", palette);
  registry.addMember("LOGO2.PIX", ditherDiffused(picture, {&palette, 0, 256}));
  // Ordered dithering sets each pixel from its own colour and position. Error diffusion, as used
  // for the picture, carries error between neighbours and could show a seam where tiles meet.
  registry.addMember("LOGO1.PIX", ditherOrdered(texture, {&palette, 0, 256}, 0.06f));
}

}  // namespace content
