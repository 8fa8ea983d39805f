// The logo warp: the 256 x 256 logo texture through an animated mapping
// (wobbling turn, breathing scale, wandering centre, a shear and two row
// waves fading in) that settles in its last 350 frames on one fixed frame
// stretching the whole texture over the screen; then the still logo
// picture takes its place. Paced by elapsed frames (about 1400).
#pragma once

#include <cstdint>

#include "intro/intro_part.h"
#include "intro/texture_map.h"

namespace intro {

// The warp's eight angles, 16-bit fractions of a turn kept in 32 bits.
struct WarpState {
  uint32_t wobble = 0;          // the wobble of the rotation's speed
  uint32_t turn = 0x2000;       // the rotation
  uint32_t zoomSwing = 0x4000;  // the zoom's swing
  uint32_t panDistance = 0;     // the pan's distance from the centre
  uint32_t panDirection = 0x1000;
  uint32_t stretch = 0x4000;  // the zoom's stretch
  uint32_t wavePhase = 0;     // the phase of the row waves
  uint32_t shearAngle = 0;
  uint32_t elapsed = 0;  // the frames measured so far
  uint32_t shear = 0;    // the shear's weight, 0..128
  uint32_t waves = 0;    // the row waves' weight, 0..128
  uint32_t settle = 0;   // how far the logo has settled on its fixed mapping, 0..256
  int32_t m2 = 0, m3 = 0;
  uint32_t centreU = 0, centreV = 0;
  TextureMapping map;
};

// The envelopes of the elapsed frame count.
uint32_t shearEnvelope(uint32_t t);
uint32_t waveEnvelope(uint32_t t);
uint32_t settleEnvelope(uint32_t t);

// Rebuilds the mapping from the angles and envelopes, then advances the
// angles by n frames.
void warpUpdate(WarpState& w, const runtime::CosTable& cos, uint32_t n);

void logoWarp(IntroPart& part);

}  // namespace intro
