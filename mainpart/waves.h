// Slots 10 and 11: the waves. The set-up loads the ripple heights, the
// picture with its lava band and the ripple map, and builds the column
// buffer the band is drawn from; it then waits for mark 0Fh. The run
// scrolls the previous picture away, brings the waves picture up from
// below, lets concentric waves grow, run and calm down in the band while
// the screen fades to white, and releases the set-up's memory.
#pragma once

#include <cstdint>

#include "formats/waves_format.h"
#include "mainpart/main_part.h"

namespace mainpart {

constexpr uint32_t kWavesHeightBytes = formats::kWavesHeightBytes;
constexpr uint32_t kWavesPictureBytes = 64000;
constexpr uint32_t kWavesMapBytes = formats::kWavesMapBytes;
constexpr uint32_t kWavesColumnBytes = 320 * 128;
constexpr int kWavesBandTop = 136;
constexpr uint8_t kWavesStartMark = 0x0F;

// Row x of the column buffer: for sample j = 0 ... 63 (0 is the bottom
// row) the colour of pixel (x, 199 - j) at 2j and the ripple ring of the
// sample at 2j + 1, the quarter map mirrored about the band's middle.
void buildWaveColumns(const uint8_t* picture, const uint8_t* map, uint8_t* columns);

// One frame's heights: row r of the table scaled about the rest level 100
// by the squared cosine of `angle` (a 16-bit fraction of a turn).
void scaleWaveHeights(const runtime::CosTable& cos, const uint8_t* row, uint16_t angle,
                      uint8_t* out);

// The band over a plane-separated page (four blocks of 16000 bytes), each
// column from row 199 up as far as its surface reaches under the 128
// heights; rows above keep what they held. Nothing is written above row 0.
void drawWaveBand(const uint8_t* columns, const uint8_t* heights, uint8_t* planes);

void wavesSetUp(MainPart& part);
void wavesRun(MainPart& part);

}  // namespace mainpart
