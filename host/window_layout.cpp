/*
 * Fits a centred 4:3 rectangle into the window; a window without area gets an empty one.
 */
#include "host/window_layout.h"

#include <algorithm>
#include <cstdint>

namespace host {

Rect pictureRect(int windowWidth, int windowHeight, bool smooth) {
  if (windowWidth <= 0 || windowHeight <= 0) return {};
  int w = 0, h = 0;
  // The tighter side decides: 700x1000 gives min(2, 4) = 2, so 640x480.
  int multiple = std::min(windowWidth / 320, windowHeight / 240);
  if (!smooth && multiple >= 1) {
    w = 320 * multiple;
    h = 240 * multiple;
  } else if (int64_t(windowWidth) * 3 <= int64_t(windowHeight) * 4) {
    w = windowWidth;
    h = windowWidth * 3 / 4;
  } else {
    h = windowHeight;
    w = windowHeight * 4 / 3;
  }
  return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

}  // namespace host
