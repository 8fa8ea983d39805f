// The credits part's stored data, in the formats its program reads: the
// 768-byte palette, the 256-glyph 8x16 terminal font, the 27 word bitmaps
// of 1700 bytes and the terminal's text stream. The credits program has no
// archive: the build compiles these bytes into it (credits/CMakeLists.txt).
#pragma once

#include "content/registry.h"

namespace content {

constexpr int kCreditsWordCount = 27;
constexpr int kCreditsWordBytes = 1700;  // 160 rows x 85 cells, one bit a cell

Bytes creditsPalette();
Bytes creditsFont();
Bytes creditsWordBitmaps();
Bytes creditsTextStream();

}  // namespace content
