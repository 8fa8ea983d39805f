// The 8-bit scan-out as an indexed PNG (colour type 3): one pixel per dot
// and scan line, the palette the DAC's 6-bit components widened to 8 bits.
// Nothing time-dependent is written, so equal frames give equal files.
//
// A frame whose DAC changed while it was displayed (a DAC per scan line)
// cannot keep the VGA's indices under one palette; it is written with the
// exact colours instead: indexed with the colours in order of first
// appearance when there are at most 256 of them, true colour otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// 6-bit DAC component to 8 bits: 0 -> 0, 63 -> 255, evenly in between.
inline uint8_t dacTo8(uint8_t v) {
  v &= 0x3F;
  return uint8_t((v << 2) | (v >> 4));
}

struct IndexedImage {
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;          // width*height indices
  const uint8_t* dac = nullptr;             // 768 bytes, 6-bit components
  const uint8_t* const* lineDac = nullptr;  // optional: `height` DACs, one a line
};

// Indexed PNGs carry a pHYs chunk of pixelAspect(width, height), so that image
// viewers show the scan-out at 4:3 while every dot stays one pixel.
void pixelAspect(int width, int height, uint32_t& x, uint32_t& y);

// Encodes into `out`. False with a message on failure.
bool encodeIndexedPng(const IndexedImage& image, std::vector<uint8_t>& out, std::string& error);
// Writes `path` (replacing it). False with a message naming the file.
bool writeIndexedPng(const std::string& path, const IndexedImage& image, std::string& error);

// A true-colour picture (rows of width*3 bytes RGB), square pixels.
bool encodeRgbPng(int width, int height, const uint8_t* rgb, std::vector<uint8_t>& out,
                  std::string& error);
// Writes `bytes` to `path` (replacing it). False with a message naming it.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace host
