// The landscape's two maps (LANDGND.LZ3, the heights; LANDTOP.LZ3, the
// colours): 1024 x 1024 cells each, row by row, wrapping at the edges, each
// packed as an LZSS3 stream. The flight loads a packed map at the very end
// of one block of both maps and 100 bytes to spare, and unpacks it in
// place at the map's own offset: the generator packs them so that the
// stream is never overtaken by what it writes.
#pragma once

#include <cstdint>

namespace formats {

constexpr int kLandSide = 1024;
constexpr uint32_t kLandMapBytes = uint32_t(kLandSide) * uint32_t(kLandSide);
constexpr uint32_t kLandHeightOffset = 0;
constexpr uint32_t kLandColourOffset = kLandMapBytes;
constexpr uint32_t kLandBlock = 2 * kLandMapBytes + 100;
static_assert(kLandBlock == 0x200064);

}  // namespace formats
