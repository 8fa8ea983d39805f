// The 8-bit scan-out turned into true colour through the DAC.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace host {

// 256 entries of 0xFFRRGGBB from a 768-byte 6-bit DAC.
void dacToArgb(const uint8_t* dac, uint32_t* argb256);

// The frame scaled to outWidth x outHeight (nearest dot and line) as packed
// RGB24, row-major. Each line in the colours it was displayed with.
void scaleToRgb24(const pc::FrameInfo& info, int outWidth, int outHeight,
                  std::vector<uint8_t>& out);

}  // namespace host
