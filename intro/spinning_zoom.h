// The spinning zoom: the second title picture, taken from the screen as
// the water left it, zoomed into while it turns faster and faster, until
// the magnification runs away (about 362 frames, paced by elapsed frames).
#pragma once

#include <cstdint>

#include "intro/intro_part.h"
#include "intro/texture_map.h"

namespace intro {

struct ZoomState {
  int32_t zoomX = 0x800000;
  int32_t zoomY = 0x1000000;
  int32_t speed = 0;
  int32_t k = 0;
  int32_t accumulator = 0x10000;
  int32_t angle = 0;  // half the accumulator; the low 16 bits are a turn
  TextureMapping map;
};

// Advances the animation by n frames and rebuilds the mapping.
void zoomUpdate(ZoomState& z, const runtime::CosTable& cos, uint32_t n);
// The zoom has run away once zoomX, read unsigned, passed below zero.
inline bool zoomEnded(const ZoomState& z) { return uint32_t(z.zoomX) >= 0x1000000; }
// Copies the picture on page 3 (rows doubled) into the 512 x 128 texture.
void buildZoomTexture(pc::Machine& m, uint8_t* texture);

void spinningZoom(IntroPart& part);

}  // namespace intro
