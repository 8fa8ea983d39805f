/*
 * Renders lines of text into a pixel buffer sized to the longest line, by filling the background
 * and then stamping a square for each set font bit.
 */
#include "host/window_notes.h"

#include <algorithm>

#include "pc/vga/vga.h"

namespace host {

void noteBox(const std::vector<std::string>& lines, int scale, ArgbPicture& out) {
  constexpr int kPad = 6;  // font dots around the text
  constexpr uint32_t kBack = 0xB0101018u, kInk = 0xFFF0F0F0u;
  scale = std::max(1, scale);
  size_t columns = 0;
  for (const std::string& l : lines) columns = std::max(columns, l.size());
  // Ten columns and two lines at scale 2 give (80 + 12) * 2 = 184 by (32 + 12) * 2 = 88 pixels.
  int w = (int(columns) * 8 + 2 * kPad) * scale, h = (int(lines.size()) * 16 + 2 * kPad) * scale;
  out.width = w;
  out.height = h;
  out.pixels.assign(size_t(w) * size_t(h), kBack);
  const uint8_t* font = pc::Vga::defaultFont();
  for (size_t row = 0; row < lines.size(); ++row) {
    for (size_t col = 0; col < lines[row].size(); ++col) {
      // The cast to uint8_t comes first, since a negative char would index before the font.
      const uint8_t* glyph = font + size_t(uint8_t(lines[row][col])) * 16;
      for (int gy = 0; gy < 16; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
          // Bit 7 is the leftmost dot.
          if (!(glyph[gy] & (0x80 >> gx))) continue;
          int x0 = (kPad + int(col) * 8 + gx) * scale, y0 = (kPad + int(row) * 16 + gy) * scale;
          for (int y = y0; y < y0 + scale; ++y)
            std::fill_n(out.pixels.begin() + ptrdiff_t(size_t(y) * size_t(w) + size_t(x0)), scale,
                        kInk);
        }
      }
    }
  }
}

}  // namespace host
