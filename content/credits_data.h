// The credits part's stored data, in the formats its program reads: the
// 768-byte palette, the 256-glyph 8x16 terminal font, the 27 word bitmaps
// of 1700 bytes and the terminal's text stream. The credits program has no
// archive: the build compiles these bytes into it (credits/CMakeLists.txt).
#pragma once

#include "content/registry.h"
#include "formats/credits_words_format.h"

namespace content {

using formats::kCreditsWordBytes;  // 160 rows x 85 cells, one bit a cell
using formats::kCreditsWordCount;

Bytes creditsPalette();
Bytes creditsFont();
Bytes creditsWordBitmaps();
Bytes creditsTextStream();

}  // namespace content
