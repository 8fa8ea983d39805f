#include "host/yuv_frame.h"

#include <algorithm>

#include "host/indexed_png.h"

namespace host {
namespace {

struct YuvTable {
  uint8_t y[256];
  int16_t u[256], v[256];
  const uint8_t* dac = nullptr;  // the DAC the table was made from

  void build(const uint8_t* fromDac) {
    dac = fromDac;
    for (int i = 0; i < 256; ++i) {
      const int r = dacTo8(fromDac[i * 3]), g = dacTo8(fromDac[i * 3 + 1]),
                b = dacTo8(fromDac[i * 3 + 2]);
      y[i] = uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
      u[i] = int16_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      v[i] = int16_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  }
};

}  // namespace

void scaleToYuv420(const pc::FrameInfo& info, int outWidth, int outHeight,
                   std::vector<uint8_t>& out) {
  const size_t lumaSize = size_t(outWidth) * size_t(outHeight);
  const size_t chromaSize = lumaSize / 4;
  // Black: Y 16, U and V 128.
  out.assign(lumaSize + 2 * chromaSize, 16);
  std::fill(out.begin() + long(lumaSize), out.end(), uint8_t(128));
  if (!info.pixels || !info.dac || info.width <= 0 || info.height <= 0) return;
  std::vector<int> column(static_cast<size_t>(outWidth));
  for (int x = 0; x < outWidth; ++x) column[size_t(x)] = int(int64_t(x) * info.width / outWidth);
  YuvTable table;
  std::vector<int> uSum(size_t(outWidth / 2)), vSum(size_t(outWidth / 2));
  uint8_t* yPlane = out.data();
  uint8_t* uPlane = yPlane + lumaSize;
  uint8_t* vPlane = uPlane + chromaSize;
  for (int y = 0; y < outHeight; ++y) {
    const size_t sourceLine = size_t(int64_t(y) * info.height / outHeight);
    const uint8_t* line = info.pixels + sourceLine * size_t(info.width);
    const uint8_t* dac = info.lineDac ? info.lineDac[sourceLine] : info.dac;
    if (dac != table.dac) table.build(dac);
    uint8_t* row = yPlane + size_t(y) * size_t(outWidth);
    if ((y & 1) == 0) {
      std::fill(uSum.begin(), uSum.end(), 0);
      std::fill(vSum.begin(), vSum.end(), 0);
    }
    for (int x = 0; x < outWidth; ++x) {
      const uint8_t c = line[column[size_t(x)]];
      row[x] = table.y[c];
      uSum[size_t(x / 2)] += table.u[c];
      vSum[size_t(x / 2)] += table.v[c];
    }
    if (y & 1) {
      uint8_t* u = uPlane + size_t(y / 2) * size_t(outWidth / 2);
      uint8_t* v = vPlane + size_t(y / 2) * size_t(outWidth / 2);
      for (int x = 0; x < outWidth / 2; ++x) {
        u[x] = uint8_t((uSum[size_t(x)] + 2) >> 2);
        v[x] = uint8_t((vSum[size_t(x)] + 2) >> 2);
      }
    }
  }
}

}  // namespace host
