/*
 * Sets one line of text with FreeType as a coverage mask, then paints that mask onto a canvas in
 * layers. renderText walks the string twice, first to add up the width so the mask can be
 * allocated, then to copy each glyph's bitmap in at a moving pen. inkRows and inkColumns measure
 * where the letters really lie, which callers need for centring and for the fill rows that
 * drawText takes. drawText works only from the finished mask, so no font is open by then.
 */
#include "content/image_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace content {
namespace {

// Frees the handles on each way out of renderText, including the throw. The face goes first
// because closing the library also destroys the faces it owns.
struct FreeType {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeType() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace

TextMask renderText(const std::string& fontFile, int pixelHeight, const std::string& text,
                    int tracking, int pad) {
  FreeType ft;
  const std::string path = fontFile.find('/') == std::string::npos ? kFontDir + fontFile : fontFile;
  if (FT_Init_FreeType(&ft.library) || FT_New_Face(ft.library, path.c_str(), 0, &ft.face)) {
    throw std::runtime_error("cannot load the font " + path);
  }
  FT_Set_Pixel_Sizes(ft.face, 0, pixelHeight);
  // FreeType gives these metrics in 1/64 pixel, so a value of 1792 becomes 28 pixels. The
  // descender is negative below the baseline, hence the change of sign.
  const int ascender = static_cast<int>(ft.face->size->metrics.ascender >> 6);
  const int descender = static_cast<int>(-(ft.face->size->metrics.descender >> 6));
  // First pass: the advance width.
  int width = 0;
  FT_UInt previous = 0;
  for (unsigned char c : text) {
    FT_UInt glyph = FT_Get_Char_Index(ft.face, c);
    if (previous && glyph) {
      FT_Vector k;
      FT_Get_Kerning(ft.face, previous, glyph, FT_KERNING_DEFAULT, &k);
      width += static_cast<int>(k.x >> 6);
    }
    // A glyph that fails to load adds no width and does not become the left partner for kerning.
    if (FT_Load_Glyph(ft.face, glyph, FT_LOAD_DEFAULT)) continue;
    width += static_cast<int>(ft.face->glyph->advance.x >> 6) + tracking;
    previous = glyph;
  }
  TextMask out;
  out.pad = pad;
  out.baseline = pad + ascender;
  // The extra quarter of the pixel height leaves room for ink that reaches past the last advance.
  out.mask = Mask(width + 2 * pad + pixelHeight / 4, ascender + descender + 2 * pad);
  int pen = pad;
  previous = 0;
  for (unsigned char c : text) {
    FT_UInt glyph = FT_Get_Char_Index(ft.face, c);
    if (previous && glyph) {
      FT_Vector k;
      FT_Get_Kerning(ft.face, previous, glyph, FT_KERNING_DEFAULT, &k);
      pen += static_cast<int>(k.x >> 6);
    }
    if (FT_Load_Glyph(ft.face, glyph, FT_LOAD_DEFAULT) ||
        FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL)) {
      continue;
    }
    const FT_GlyphSlot g = ft.face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        int x = pen + g->bitmap_left + static_cast<int>(col);
        // bitmap_top counts upward from the baseline while mask rows count downward: with baseline
        // 42 and bitmap_top 26 the glyph starts at row 16.
        int y = out.baseline - g->bitmap_top + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= out.mask.width() || y >= out.mask.height()) continue;
        float v = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
        // Taking the maximum keeps the ink of a neighbour where two glyph boxes overlap.
        out.mask.at(x, y) = std::max(out.mask.at(x, y), v);
      }
    }
    pen += static_cast<int>(g->advance.x >> 6) + tracking;
    previous = glyph;
  }
  return out;
}

void inkRows(const Mask& mask, int& top, int& bottom) {
  // Without ink above half coverage these starting values remain, so top ends up greater than
  // bottom.
  top = mask.height();
  bottom = -1;
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) {
      if (mask.at(x, y) > 0.5f) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
}

void inkColumns(const Mask& mask, int& left, int& right) {
  left = mask.width();
  right = -1;
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) {
      if (mask.at(x, y) > 0.5f) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
}

void drawText(Canvas& canvas, const TextMask& text, int x, int y, const TextStyle& style,
              int fillTop, int fillBottom) {
  const Mask& m = text.mask;
  // Layers go from back to front: shadow, glow, outline, letters. Each of the first three starts
  // from the grown mask, so it shows outside the letters painted last.
  if (style.shadowOpacity > 0) {
    canvas.paint(m.grown(style.outlineWidth).blurred(2), x + style.shadowDx, y + style.shadowDy,
                 style.shadow, style.shadowOpacity);
  }
  if (style.glowStrength > 0 && style.glowRadius > 0) {
    Mask glow = m.grown(style.outlineWidth).blurred(style.glowRadius);
    canvas.addLight(glow, x, y, style.glow * style.glowStrength);
  }
  if (style.outlineWidth > 0) canvas.paint(m.grown(style.outlineWidth), x, y, style.outline);
  // At least 1, so letters with ink in a single row do not divide by zero.
  const float span = std::max(1, fillBottom - fillTop);
  for (int my = 0; my < m.height(); ++my) {
    const Rgb base = ramp(style.fill, (my - fillTop) / span);
    for (int mx = 0; mx < m.width(); ++mx) {
      float a = m.at(mx, my);
      if (a <= 0) continue;
      Rgb c = base;
      if (style.bevel > 0) {
        // Light from the top left: the edge facing it brightens, the far one darkens.
        float slope = (m.sample(mx - 1, my - 1) - m.sample(mx + 1, my + 1));
        c = slope < 0 ? mix(c, Rgb{1, 1, 1}, -slope * style.bevel)
                      : c * (1 - slope * style.bevel * 0.8f);
      }
      canvas.blend(x + mx, y + my, c, a);
    }
  }
}

}  // namespace content
