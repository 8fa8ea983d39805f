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

// The same, keeping its tables and buffers from one frame to the next (the
// window and the video scale every frame to the same size).
// One output column (or row): the two source samples it blends and the
// weight of the second, 0-256.
struct ScaleTap {
  int first = 0, second = 0;
  uint32_t weight = 0;
};

class PictureScaler {
 public:
  void scale(const ArgbPicture& source, int outWidth, int outHeight, ScaleMode mode,
             ArgbPicture& out);

 private:
  void prepare(int sourceWidth, int sourceHeight, int outWidth, int outHeight, ScaleMode mode);
  int sourceWidth_ = 0, sourceHeight_ = 0, outWidth_ = 0, outHeight_ = 0;
  ScaleMode mode_ = ScaleMode::Sharp;
  std::vector<ScaleTap> columns_, rows_;
  std::vector<uint32_t> across_;  // source lines scaled across
  std::vector<uint8_t> done_;     // which of them are made for this frame
};

}  // namespace host
