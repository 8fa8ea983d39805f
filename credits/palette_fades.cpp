/*
 * Changes the VGA palette through the DAC ports. The fades work on a copy of their starting
 * palette and send all 256 entries after each retrace wait, while the exit step alters the
 * caller's palette in place, so successive calls build on one another.
 */
#include "credits/palette_fades.h"

#include <algorithm>

namespace credits {
namespace {

// Row l, column x: x / (l + 1).
struct DividerTable {
  uint8_t t[33][64];
  constexpr DividerTable() : t{} {
    for (int l = 0; l < 33; ++l)
      for (int x = 0; x < 64; ++x) t[l][x] = uint8_t(x / (l + 1));
  }
};
constexpr DividerTable kDivider;

Palette flat(uint8_t r, uint8_t g, uint8_t b) {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[size_t(i) * 3] = r;
    p[size_t(i) * 3 + 1] = g;
    p[size_t(i) * 3 + 2] = b;
  }
  return p;
}

}  // namespace

void writeDac(pc::Machine& machine, const uint8_t* source, int first, int count) {
  // The DAC moves on by itself after every three components, so the index is set once.
  machine.outb(0x3C8, uint8_t(first));
  for (int i = 0; i < count * 3; ++i) machine.outb(0x3C9, source[i]);
}

void readDac(pc::Machine& machine, uint8_t* dest, int first, int count) {
  machine.outb(0x3C7, uint8_t(first));
  for (int i = 0; i < count * 3; ++i) dest[i] = machine.inb(0x3C9);
}

void waitNextRetrace(pc::Machine& machine) {
  // Without this loop a call made during a retrace would return at once, and two fade steps could
  // share it.
  while (machine.inb(0x3DA) & 8) {
  }
  while (!(machine.inb(0x3DA) & 8)) {
  }
}

void fadePalette(pc::Machine& machine, const Palette& from, const Palette& to, int steps) {
  Palette current = from;
  steps = std::min(steps, 64);
  for (int d = steps; d >= 1; --d) {
    for (size_t i = 0; i < current.size(); ++i) {
      // Dividing what remains keeps truncation from adding up: 0 to 10 in 4 steps goes 2, 4, 7,
      // 10.
      int diff = int8_t(uint8_t(to[i] - current[i]));
      int v = current[i] + diff / d;
      if (v >= 0 && v <= 63) current[i] = uint8_t(v);
    }
    waitNextRetrace(machine);
    writeDac(machine, current.data(), 0, 256);
  }
}

void fadeToColour(pc::Machine& machine, const Palette& palette, uint8_t r, uint8_t g, uint8_t b,
                  int steps) {
  fadePalette(machine, palette, flat(r, g, b), steps);
}

void fadeFromColour(pc::Machine& machine, const Palette& palette, uint8_t r, uint8_t g, uint8_t b,
                    int steps) {
  fadePalette(machine, flat(r, g, b), palette, steps);
}

void exitFadeStep(pc::Machine& machine, Palette& palette, int level) {
  level = std::clamp(level, 0, 32);
  const uint8_t* row = kDivider.t[level];
  for (size_t e = 1; e < 256; ++e) {
    uint8_t* c = &palette[e * 3];
    int x = std::min(c[0] + 1, 63);
    // Red gains one before losing its share, so low reds climb at first: 10 becomes 11 at level
    // 32, but 6 at level 1.
    c[0] = uint8_t(x - row[x]);
    for (int k = 1; k < 3; ++k) {
      // Going on from zero would index the row at -1.
      if (c[k] == 0) continue;
      int y = std::min(c[k] - 1, 63);
      c[k] = uint8_t(y - row[y]);
    }
  }
  writeDac(machine, palette.data(), 0, 256);
}

Palette workingPalette(const uint8_t* stored) {
  Palette p;
  std::copy(stored, stored + 768, p.begin());
  for (size_t e = 0; e < 256; ++e)
    if (p[e * 3] == 63) p[e * 3] = 62;
  return p;
}

}  // namespace credits
