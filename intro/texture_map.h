// The rotation-and-scale texture mapping that the zoom and the warp draw
// with: a row table of texture positions, per-pixel steps that may change
// from row to row, and a 64 KB texture addressed with wrapping 16-bit
// offsets, so it tiles the plane and no fetch needs a bounds test.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace intro {

enum class TextureLayout {
  k512x128,  // u 9.23, v 7.25
  k256x256,  // u and v 8.24
};

struct TextureMapping {
  int32_t m0 = 0, m1 = 0;              // per-pixel steps
  int32_t d0 = 0, d1 = 0;              // per-row change of the per-pixel steps
  std::array<uint32_t, 200> u{}, v{};  // texture position of each row's start
};

inline uint16_t texelOffset(uint32_t u, uint32_t v, TextureLayout layout) {
  if (layout == TextureLayout::k512x128) return uint16_t(((v >> 25) << 9) | (u >> 23));
  return uint16_t(((v >> 24) << 8) | (u >> 24));
}

// The texel of screen pixel (x, r): sampled four pixels to its right.
inline uint8_t sampleTexel(const TextureMapping& map, const uint8_t* texture, int x, int r,
                           TextureLayout layout) {
  uint32_t s0 = uint32_t(map.m0) + uint32_t(r) * uint32_t(map.d0);
  uint32_t s1 = uint32_t(map.m1) + uint32_t(r) * uint32_t(map.d1);
  uint32_t u = map.u[r] + uint32_t(x + 4) * s0;
  uint32_t v = map.v[r] + uint32_t(x + 4) * s1;
  return texture[texelOffset(u, v, layout)];
}

// The four plane rows of screen row r (plane q holds pixels 4i + q), each
// texel the one sampleTexel gives.
void mapRow(const TextureMapping& map, const uint8_t* texture, int r, TextureLayout layout,
            uint8_t (&planes)[4][80]);
// mapRow as a host without AVX2 runs it (mapRow takes AVX2 where there is).
void mapRowPortable(const TextureMapping& map, const uint8_t* texture, int r, TextureLayout layout,
                    uint8_t (&planes)[4][80]);

// One 320 x 200 frame into the unchained page at `page`: rows from the top,
// within a row the planes 0 to 3.
void mapRows(pc::Machine& m, uint32_t page, const TextureMapping& map, const uint8_t* texture,
             TextureLayout layout);

// The page after `page` in the ring 0 -> 16000 -> 32000 -> 0.
inline uint32_t nextDrawPage(uint32_t page) { return ((page / 16000 + 1) % 3) * 16000; }

}  // namespace intro
