// The landscape's column renderer: 160 ray samples a column, drawn
// bottom-up through the projection table into one byte per row of the
// unchained page (four pixels, or two through the map mask in detail mode).
#include <algorithm>

#include "mainpart/landscape.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

// The projection row of height index i: an offset that would leave the
// table is held to it (the flight keeps the offset in 0 ... maxHeightOffset).
int heightIndex(int height, int32_t heightOffset) {
  return std::clamp(height + heightOffset, 0, 255);
}

}  // namespace

void renderColumn(const LandView& view, uint32_t x, uint32_t y, int32_t dx, int32_t dy, int h0,
                  int32_t heightOffset, uint8_t* rows) {
  // The sample cells first, then the column from the bottom up.
  uint32_t cells[kProjectionRows];
  for (int s = 0; s < kProjectionRows; ++s) {
    int32_t len = kLandStepGroups[s / 32];
    x += uint32_t(dx * len);
    y += uint32_t(dy * len);
    cells[s] = (y >> 22) * 1024 + (x >> 22);
  }
  const int stop = h0 + kLandRows;
  int h = h0;
  uint8_t* bottom = rows + kLandRows + h0;  // line L is rows[200 + h0 - L]
  for (int s = 0; s < kProjectionRows && h < stop; ++s) {
    uint32_t cell = cells[s];
    int v = view.projection[s * 256 + heightIndex(view.heights[cell], heightOffset)];
    if (v <= h) continue;
    v = std::min(v, stop);
    uint8_t colour = view.colours[cell];
    for (int line = h + 1; line <= v; ++line) bottom[-line] = colour;
    h = v;
  }
  for (int line = h + 1; line <= kLandBelowHorizonLine; ++line) bottom[-line] = kLandBelowHorizon;
}

void renderLandscape(pc::Machine& m, const runtime::CosTable& cos, LandDrawing& d,
                     const LandCamera& cam, uint32_t page) {
  runtime::fillVideo(m, page, runtime::kPageSize, kLandSky);
  Horizon hz = horizonFor(cos, cam.roll, cam.pitch);
  const int span = hz.right - hz.left;
  // A pass is drawn column by column into host memory, turned into rows and
  // written in one go from the first row that is not all sky: with plain
  // writes the sky it stores over the sky just filled in changes nothing,
  // and between two poll points the order of the bytes does not matter.
  auto pass = [&](bool half) {
    int drawn = 0;
    for (int k = 0; k < kLandPageColumns; ++k) {
      int32_t phi = half ? cam.heading + (16384 * k + 8192) / 80 : cam.heading + k * 16384 / 80;
      int h0 = half ? hz.left + span * (2 * k + 1) / 160 : hz.left + span * k / 80;
      int32_t dx = runtime::cosOf(cos, uint16_t(phi + 8192)) >> 8;
      int32_t dy = runtime::cosOf(cos, uint16_t(phi - 8192)) >> 8;
      uint8_t* column = d.columns.data() + size_t(k) * LandDrawing::kColumnBytes;
      drawn = std::max(drawn, drawPackedColumn(d, cam.x + uint32_t(dx), cam.y + uint32_t(dy), dx,
                                               dy, h0, cam.heightOffset, column));
    }
    const int first = kLandRows - drawn;
    columnsToRows(d.columns.data(), first, d.page.data());
    m.writeBytes(runtime::kVideoBase + page + uint32_t(first * kLandPageColumns),
                 d.page.data() + first * kLandPageColumns, uint32_t(drawn * kLandPageColumns));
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
