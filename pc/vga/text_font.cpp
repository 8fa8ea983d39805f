// The text font: 256 glyphs of 8x16 dots in code page 437 order, converted
// at build time from Debian's console fonts (see lumenf_font_convert). The
// BIOS loads it into plane 2, map 0, at 32 bytes a glyph.
#include <cstdint>

#include "pc/vga/vga.h"

namespace pc {

namespace {
constexpr uint8_t kFont[256 * 16] = {
#include "pc/vga/vga_font.inc"
};
}  // namespace

const uint8_t* Vga::defaultFont() { return kFont; }

}  // namespace pc
