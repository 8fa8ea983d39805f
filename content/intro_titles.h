// The intro's two title pictures, PRESEN00 and PRESEN01: 320 x 100 pixels
// of colours 0..7 (colour 0 is open water, where only the ripples show) and
// a palette member whose first eight entries are the colours. Each row is
// shown four scan lines high, so the letters are set on a 320 x 200 canvas
// and its rows are paired.
#pragma once

#include "content/image_canvas.h"
#include "content/registry.h"

namespace content {

// The eight colours (6-bit RGB) both titles use.
const std::vector<uint8_t>& introTitleColours();
// The title at full height (320 x 200) before it is halved and quantised.
Canvas paintIntroTitle(int k);
// 32000 bytes, values 0..7.
Bytes introTitlePixels(int k);
void addIntroTitles(Registry& registry);

}  // namespace content
