// The landscape's column renderer: 160 ray samples a column, drawn
// bottom-up through the projection table into one byte per row of the
// unchained page (four pixels, or two through the map mask in detail mode).
#include <algorithm>

#include "mainpart/landscape.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

constexpr int kRows = 200;
constexpr int kStepGroups[5] = {1, 2, 3, 4, 6};  // 32 samples each
constexpr int kBelowHorizonLine = 120;

}  // namespace

void renderColumn(const LandView& view, uint32_t x, uint32_t y, int32_t dx, int32_t dy, int h0,
                  int32_t heightOffset, uint8_t* rows) {
  // The sample cells first, then the column from the bottom up.
  uint32_t cells[kProjectionRows];
  for (int s = 0; s < kProjectionRows; ++s) {
    int32_t len = kStepGroups[s / 32];
    x += uint32_t(dx * len);
    y += uint32_t(dy * len);
    cells[s] = (y >> 22) * 1024 + (x >> 22);
  }
  const int stop = h0 + kRows;
  int h = h0;
  uint8_t* bottom = rows + kRows + h0;  // line L is rows[200 + h0 - L]
  for (int s = 0; s < kProjectionRows && h < stop; ++s) {
    uint32_t cell = cells[s];
    int i = view.heights[cell] + heightOffset;
    if (i > 255) i = 255;  // cannot happen while the offset keeps its limit
    int v = view.projection[s * 256 + i];
    if (v <= h) continue;
    v = std::min(v, stop);
    uint8_t colour = view.colours[cell];
    for (int line = h + 1; line <= v; ++line) bottom[-line] = colour;
    h = v;
  }
  for (int line = h + 1; line <= kBelowHorizonLine; ++line) bottom[-line] = kLandBelowHorizon;
}

void renderLandscape(pc::Machine& m, const runtime::CosTable& cos, const LandView& view,
                     const LandCamera& cam, uint32_t page) {
  runtime::fillVideo(m, page, runtime::kPageSize, kLandSky);
  Horizon hz = horizonFor(cos, cam.roll, cam.pitch);
  const int span = hz.right - hz.left;
  uint8_t rows[kRows];
  auto pass = [&](bool half) {
    for (int k = 0; k < 80; ++k) {
      int32_t phi = half ? cam.heading + (16384 * k + 8192) / 80 : cam.heading + k * 16384 / 80;
      int h0 = half ? hz.left + span * (2 * k + 1) / 160 : hz.left + span * k / 80;
      int32_t dx = runtime::cosOf(cos, uint16_t(phi + 8192)) >> 8;
      int32_t dy = runtime::cosOf(cos, uint16_t(phi - 8192)) >> 8;
      std::fill(rows, rows + kRows, kLandSky);
      renderColumn(view, cam.x + uint32_t(dx), cam.y + uint32_t(dy), dx, dy, h0, cam.heightOffset,
                   rows);
      uint32_t at = runtime::kVideoBase + page + uint32_t(k);
      for (int r = 0; r < kRows; ++r, at += 80)
        if (rows[r] != kLandSky) m.write8(at, rows[r]);
    }
  };
  if (cam.detail) {
    runtime::writeSequencer(m, 0x02, 0x0C);
    pass(true);
    runtime::writeSequencer(m, 0x02, 0x03);
    pass(false);
  } else {
    pass(false);
  }
}

}  // namespace mainpart
