// The credits part's stored data, compiled into the program at build time
// from the content generators (palette, terminal font, word bitmaps, text).
#pragma once

#include <cstddef>
#include <cstdint>

namespace credits {

const uint8_t* storedPalette();  // 768 bytes
const uint8_t* storedFont();     // 256 glyphs x 16 rows
const uint8_t* storedWordBitmaps();
int storedWordCount();  // bitmaps of 1700 bytes
const uint8_t* storedText();
size_t storedTextSize();

}  // namespace credits
