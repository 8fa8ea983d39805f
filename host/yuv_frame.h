// The 8-bit scan-out as a planar YUV 4:2:0 picture (BT.601, limited range)
// for the video encoder: scaled as scaleToRgb24 scales it (nearest dot and
// line), the colours looked up per DAC entry, each 2x2 block's chroma the
// mean of its four pixels. Handing the encoder YUV saves it the colour
// conversion and half the pipe.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace host {

// Y plane (outWidth x outHeight), then U and V (outWidth/2 x outHeight/2);
// outWidth and outHeight even.
void scaleToYuv420(const pc::FrameInfo& info, int outWidth, int outHeight,
                   std::vector<uint8_t>& out);

}  // namespace host
