// A picture as planar YUV 4:2:0 (BT.601, limited range) for the video
// encoder: each pixel's luma from its colour, each 2x2 block's chroma the
// mean of its four pixels. Handing the encoder YUV saves it the colour
// conversion and half the pipe.
#pragma once

#include <cstdint>
#include <vector>

#include "host/sharp_scaler.h"

namespace host {

// Y plane (width x height), then U and V (width/2 x height/2); the picture's
// width and height are even.
void pictureToYuv420(const ArgbPicture& picture, std::vector<uint8_t>& out);

}  // namespace host
