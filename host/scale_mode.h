// How the window (and --video) scale the 320x400 or 720x400 scan-out to a
// 4:3 picture.
#pragma once

#include <string>
#include <string_view>

namespace host {

enum class ScaleMode {
  Nearest,  // whole multiples of 320x240 where they fit, nearest sampling
  Sharp,    // whole-number nearest upscale, then bilinear to the largest 4:3 area
  Smooth,   // bilinear straight to the largest 4:3 area
};

// "nearest", "sharp", "smooth"; false for anything else.
bool parseScaleMode(std::string_view text, ScaleMode& out);
const char* scaleModeName(ScaleMode mode);

}  // namespace host
