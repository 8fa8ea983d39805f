// Where the 4:3 picture goes in a window of any size. Whole-multiple mode
// uses the largest multiple of 320x240 that fits (the lines are then spread
// as evenly as nearest sampling allows); a window smaller than 320x240, and
// smooth mode, get the largest 4:3 rectangle. Always centred.
#pragma once

namespace host {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(Rect, Rect) = default;
};

Rect pictureRect(int windowWidth, int windowHeight, bool smooth);

}  // namespace host
