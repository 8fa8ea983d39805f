// Scaling of the true-colour scan-out (0xFFRRGGBB, width x height) to any
// output size in one of the three scale modes. Sharp scaling first repeats
// every dot and line a whole number of times (the smallest that covers the
// output), then filters bilinearly to the output size: each stroke keeps its
// width to within one blended pixel at any size, where plain bilinear blurs
// and plain nearest makes strokes uneven. The window, its screenshots and
// --video all scale through here, so a screenshot is what the window shows.
#pragma once

#include <cstdint>
#include <vector>

#include "host/scale_mode.h"
#include "pc/machine.h"

namespace host {

struct ArgbPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // row-major 0xFFRRGGBB
};

// The frame in true colour, every line in the DAC it was displayed with.
void framePicture(const pc::FrameInfo& info, ArgbPicture& out);

// `source` scaled to outWidth x outHeight (both > 0).
void scalePicture(const ArgbPicture& source, int outWidth, int outHeight, ScaleMode mode,
                  ArgbPicture& out);

}  // namespace host
