// The chrome plasma's REMAP.DAT: for every pixel of the 320x200 screen, row
// by row, two bytes naming the cell of the 100x100 wave grid it shows: the
// grid row (the angle about the screen's centre, 0 ... 99) and the column
// (the distance, 0 ... 100; 100 is the first cell of the next row, as the
// grid is read row after row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace formats {

constexpr uint32_t kRemapPixels = 320 * 200;
constexpr uint32_t kRemapBytes = 2 * kRemapPixels;
constexpr uint32_t kRemapGrid = 100;  // cells a side
constexpr uint32_t kRemapMaxColumn = kRemapGrid;

// The grid cell (row * 100 + column) of a pixel. Past the last cell (or for
// a row or column out of range in a damaged table) it wraps into the grid
// instead of beyond it.
inline uint32_t remapCell(const uint8_t* remap, uint32_t pixel) {
  return (uint32_t(remap[2 * pixel]) * kRemapGrid + remap[2 * pixel + 1]) %
         (kRemapGrid * kRemapGrid);
}

inline void putRemapCell(uint8_t* remap, uint32_t pixel, uint8_t row, uint8_t column) {
  remap[2 * pixel] = row;
  remap[2 * pixel + 1] = column;
}

// Empty when the bytes are a whole table whose rows and columns lie in the
// grid; otherwise what is wrong (the first bad pixel).
std::string checkRemap(const uint8_t* data, size_t size);

}  // namespace formats
