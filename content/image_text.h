// Text set in a TrueType font through FreeType, as a coverage mask that the
// pictures fill with gradients, outline and glow.
#pragma once

#include <string>

#include "content/image_canvas.h"

namespace content {

inline constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

struct TextMask {
  Mask mask{1, 1};
  int baseline = 0;  // row of the baseline inside the mask
  int pad = 0;       // empty border around the glyphs (room for outlines and glows)
};

// Renders `text` (ASCII/Latin-1) at `pixelHeight` pixels per em, with extra
// `tracking` pixels between letters and `pad` pixels of border. Throws
// std::runtime_error naming the font when it cannot be loaded.
TextMask renderText(const std::string& fontFile, int pixelHeight, const std::string& text,
                    int tracking = 0, int pad = 8);

// Glyph outlines and glows, from the text's mask.
struct TextStyle {
  std::vector<Rgb> fill;  // top-to-bottom gradient over the letters' height
  Rgb outline{0, 0, 0};
  int outlineWidth = 2;
  Rgb glow{0, 0, 0};  // added light around the letters
  int glowRadius = 0;
  float glowStrength = 0;
  Rgb shadow{0, 0, 0};
  int shadowDx = 0, shadowDy = 0;
  float shadowOpacity = 0;
  float bevel = 0;  // strength of the top-left lit, bottom-right dark edge
};

// Draws the text with its top-left corner of the mask at (x, y). `fillTop`
// and `fillBottom` are the mask rows the fill gradient runs across (the
// letters' cap height, typically).
void drawText(Canvas& canvas, const TextMask& text, int x, int y, const TextStyle& style,
              int fillTop, int fillBottom);

// The rows where the text mask has ink.
void inkRows(const Mask& mask, int& top, int& bottom);
void inkColumns(const Mask& mask, int& left, int& right);

}  // namespace content
