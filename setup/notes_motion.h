// The notes viewer's motion: the slides between the menu screen and the
// text (accelerate, glide, brake; speeds in 1/7 scan line a frame), and one
// frame of the inertial scroll loop.
#pragma once

#include <cstdint>
#include <vector>

namespace setup {

// Scroll positions, one a frame, from the menu screen (0) down to `target`
// (800 or more); the last is `target`.
std::vector<int> slideDownPath(int target);
// From `from` back up to 0; the last is 0. No position is below 0.
std::vector<int> slideUpPath(int from);

// The scroll loop's state between frames.
struct NotesScroll {
  int speed = 0;  // 1/8 scan line a frame
  int hold = 0;   // frames the last key still acts
  uint8_t key = 0;
};

// One frame: takes the key the handler noted (0 none, cleared here), moves
// `pos` within 800 ... maxPos. True when the loop ends (Enter or Esc).
bool notesScrollFrame(NotesScroll& scroll, uint8_t& lastScan, int& pos, int maxPos);

// The largest scroll position: the last line on the bottom row.
int notesMaxPos(int notesCount);

}  // namespace setup
