/*
 * Converts palette pixels to RGB by nearest-neighbour scaling. The palette becomes a 256-entry
 * table, and each output dot looks up its source pixel in it.
 */
#include "host/rgb_frame.h"

#include "host/indexed_png.h"

namespace host {

void dacToArgb(const uint8_t* dac, uint32_t* argb256) {
  for (int i = 0; i < 256; ++i) {
    argb256[i] = 0xFF000000u | uint32_t(dacTo8(dac[i * 3])) << 16 |
                 uint32_t(dacTo8(dac[i * 3 + 1])) << 8 | dacTo8(dac[i * 3 + 2]);
  }
}

void scaleToRgb24(const pc::FrameInfo& info, int outWidth, int outHeight,
                  std::vector<uint8_t>& out) {
  // Comes before the check, so a frame without pixels gives a black picture of the full size.
  out.assign(size_t(outWidth) * size_t(outHeight) * 3, 0);
  if (!info.pixels || !info.dac || info.width <= 0 || info.height <= 0) return;
  uint32_t argb[256];
  const uint8_t* argbOf = nullptr;  // the DAC `argb` was made from
  std::vector<int> column(static_cast<size_t>(outWidth));
  // Worked out once for all lines: from 320 to 640 dots, x = 5 reads source column 2.
  for (int x = 0; x < outWidth; ++x) column[size_t(x)] = int(int64_t(x) * info.width / outWidth);
  uint8_t* p = out.data();
  for (int y = 0; y < outHeight; ++y) {
    size_t sourceLine = size_t(int64_t(y) * info.height / outHeight);
    const uint8_t* line = info.pixels + sourceLine * size_t(info.width);
    const uint8_t* dac = info.lineDac ? info.lineDac[sourceLine] : info.dac;
    // The table is rebuilt only when the palette pointer changes between lines.
    if (dac != argbOf) {
      dacToArgb(dac, argb);
      argbOf = dac;
    }
    for (int x = 0; x < outWidth; ++x) {
      uint32_t c = argb[line[column[size_t(x)]]];
      *p++ = uint8_t(c >> 16);
      *p++ = uint8_t(c >> 8);
      *p++ = uint8_t(c);
    }
  }
}

}  // namespace host
