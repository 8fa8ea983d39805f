// The waves' data: WAVTEX.PIX / WAVTEX.PAL (a creature beside its caption
// above a band of lava in rows 136 ... 199), WAVHS.DAT (64 frames of 128
// ring heights around the rest level 100) and WAVMAP.DAT (the ring of every
// sample of one quarter of the band).
#pragma once

#include "content/image_canvas.h"
#include "content/registry.h"

namespace content {

Canvas paintWavesPicture();
Bytes wavesHeights();
Bytes wavesMap();
void addWaves(Registry& registry);

}  // namespace content
