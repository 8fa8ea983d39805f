// Reads a frame captured with --png back as RGB triples, for whole-run
// checks of what the screen showed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace wholerun {

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height triples, empty when unreadable
  const uint8_t* at(int x, int y) const { return &rgb[3 * (size_t(y) * size_t(width) + x)]; }
};

Rgb readPng(const std::filesystem::path& path);

// A 6-bit DAC component as the capture widens it to 8 bits.
inline uint8_t dacTo8(uint8_t v) {
  v &= 0x3F;
  return uint8_t((v << 2) | (v >> 4));
}

}  // namespace wholerun
