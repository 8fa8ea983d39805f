// The terminal's font: DejaVu Sans Mono Bold set through FreeType into
// 8 x 16 cells and cut a little below half coverage. The credits draw every
// dot two pixels apart, so a bold face at 17 pixels, whose stems are two
// dots wide, keeps the letters solid.
#include <algorithm>

#include "content/credits_data.h"
#include "content/image_text.h"
#include "formats/credits_text_format.h"

namespace content {
namespace {

constexpr int kBaselineRow = 13;  // glyph row of the baseline

void setGlyph(Bytes& font, int code) {
  std::string text(1, char(code));
  TextMask t = renderText("DejaVuSansMono-Bold.ttf", 17, text, 0, 4);
  int left = 0, right = -1;
  inkColumns(t.mask, left, right);
  if (right < left) return;
  // Centre the ink across the 8 dots; put the baseline on row 12.
  int width = right - left + 1;
  int x0 = left - std::max(0, (8 - width) / 2);
  int y0 = t.baseline - kBaselineRow;
  for (int r = 0; r < formats::kTerminalGlyphRows; ++r) {
    uint8_t bits = 0;
    for (int i = 0; i < formats::kTerminalGlyphDots; ++i) {
      int x = x0 + i, y = y0 + r;
      if (x >= 0 && y >= 0 && x < t.mask.width() && y < t.mask.height() && t.mask.at(x, y) >= 0.38f)
        bits = uint8_t(bits | formats::terminalDotBit(i));
    }
    font[formats::terminalGlyphRow(code, r)] = bits;
  }
}

}  // namespace

Bytes creditsFont() {
  Bytes font(formats::kTerminalFontBytes, 0);
  for (int c = 33; c < 127; ++c) setGlyph(font, c);
  for (int c = 161; c < 256; ++c) setGlyph(font, c);
  return font;
}

}  // namespace content
