/*
 * Converts an ARGB picture to three planes stored one after another in a single buffer. The
 * picture is walked in 2x2 blocks, where each pixel writes its own luma and the four together
 * write one U and one V. A one-entry colour cache spares repeated conversions.
 */
#include "host/yuv_frame.h"

namespace host {
namespace {

struct Yuv {
  int y, u, v;
};

// Fixed point with 8 fraction bits, where the 128 inside the shift rounds. White: 220 * 255 + 128
// = 56228, shifted 219, plus 16 is 235.
Yuv yuvOf(uint32_t argb) {
  const int r = int(argb >> 16 & 0xFF), g = int(argb >> 8 & 0xFF), b = int(argb & 0xFF);
  return {((66 * r + 129 * g + 25 * b + 128) >> 8) + 16,
          ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128,
          ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128};
}

}  // namespace

void pictureToYuv420(const ArgbPicture& picture, std::vector<uint8_t>& out) {
  const int width = picture.width, height = picture.height;
  const size_t lumaSize = size_t(width) * size_t(height);
  const size_t chromaSize = lumaSize / 4;
  out.resize(lumaSize + 2 * chromaSize);
  // The buffer already has its size here, so a picture with too few pixels returns without being
  // converted.
  if (width <= 0 || height <= 0 || picture.pixels.size() < lumaSize) return;
  uint8_t* yPlane = out.data();
  uint8_t* uPlane = yPlane + lumaSize;
  uint8_t* vPlane = uPlane + chromaSize;
  // A picture is mostly runs of one colour: convert a colour once per run.
  uint32_t lastColour = ~picture.pixels[0];
  // lastColour starts as the complement of the first pixel, so the first call cannot match it and
  // return this empty value.
  Yuv last{};
  auto convert = [&](uint32_t c) {
    if (c != lastColour) {
      lastColour = c;
      last = yuvOf(c);
    }
    return last;
  };
  for (int y = 0; y + 1 < height; y += 2) {
    const uint32_t* line0 = picture.pixels.data() + size_t(y) * size_t(width);
    const uint32_t* line1 = line0 + width;
    uint8_t* row0 = yPlane + size_t(y) * size_t(width);
    uint8_t* row1 = row0 + width;
    uint8_t* u = uPlane + size_t(y / 2) * size_t(width / 2);
    uint8_t* v = vPlane + size_t(y / 2) * size_t(width / 2);
    for (int x = 0; x + 1 < width; x += 2) {
      const Yuv a = convert(line0[x]), b = convert(line0[x + 1]), c = convert(line1[x]),
                d = convert(line1[x + 1]);
      row0[x] = uint8_t(a.y), row0[x + 1] = uint8_t(b.y);
      row1[x] = uint8_t(c.y), row1[x + 1] = uint8_t(d.y);
      // The 2 rounds the mean: 128, 128, 128 and 130 sum to 514, and 516 >> 2 is 129.
      u[x / 2] = uint8_t((a.u + b.u + c.u + d.u + 2) >> 2);
      v[x / 2] = uint8_t((a.v + b.v + c.v + d.v + 2) >> 2);
    }
  }
}

}  // namespace host
