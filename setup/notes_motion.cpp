/*
 * Computes scroll positions as plain numbers, without touching screen or keyboard. The two slides
 * build their whole path in advance, while the scroll loop advances its caller's state by one
 * frame per call. Integer division drops fractions of a line, so low speeds stand still.
 */
#include "setup/notes_motion.h"

#include <algorithm>

namespace setup {

namespace {

constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPageUp = 0x49;
constexpr uint8_t kScanPageDown = 0x51;

}  // namespace

// For 800 the speed peaks at 78 with the position at 407; the brake reaches 801 and the last entry
// corrects it to 800.
std::vector<int> slideDownPath(int target) {
  std::vector<int> path;
  int v = 0, p = 0;
  do {
    ++v;
    p += v / 7;
    path.push_back(p);
  } while (p < 400);
  do {
    p += v / 7;
    path.push_back(p);
  } while (p < target - 400);
  // Braking may end a few lines short; stopping at speed 0 prevents a reversal.
  do {
    --v;
    p += v / 7;
    path.push_back(p);
  } while (p < target && v != 0);
  path.push_back(target);
  return path;
}

std::vector<int> slideUpPath(int from) {
  std::vector<int> path;
  // The brake may carry the position past the top; the display stops at 0.
  auto step = [&path](int p) { path.push_back(std::max(p, 0)); };
  int v = 0, p = from;
  while (p > from - 400) {
    --v;
    p += v / 7;
    step(p);
  }
  while (p > 400) {
    p += v / 7;
    step(p);
  }
  while (p > 0 && v != 0) {
    ++v;
    p += v / 7;
    step(p);
  }
  path.push_back(0);
  return path;
}

bool notesScrollFrame(NotesScroll& s, uint8_t& lastScan, int& pos, int maxPos) {
  if (s.hold > 0 || lastScan != 0) {
    if (lastScan != 0) {
      s.key = lastScan;
      lastScan = 0;
      s.hold = 3;
    }
    switch (s.key) {
      case kScanUp:
        if (s.speed > -48) --s.speed;
        break;
      case kScanDown:
        if (s.speed < 48) ++s.speed;
        break;
      case kScanPageDown:
        s.speed += 3;
        break;
      case kScanPageUp:
        s.speed -= 3;
        break;
      default:
        break;
    }
    // The frame that takes the key counts as the first of the three.
    --s.hold;
  } else if (s.speed > 0) {
    s.speed -= 5;
  } else if (s.speed < 0) {
    s.speed += 5;
  }
  pos = std::clamp(pos + s.speed / 8, 800, std::max(800, maxPos));
  return s.key == kScanEnter || s.key == kScanEsc;
}

// 144 lines give 169 * 16 = 2704.
int notesMaxPos(int notesCount) { return std::max(800, (notesCount + 25) * 16); }

}  // namespace setup
