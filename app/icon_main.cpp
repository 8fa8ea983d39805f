// lumenf-icon LOGO.png ICON.png: the desktop icon, 256x256, drawn from the
// title logo (the content preview of LOGO2.PIX): the whole logo across the
// middle, its sky above and its floor below carried on to the square.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/indexed_png.h"
#include "host/sharp_scaler.h"

namespace {

constexpr int kSize = 256;

bool readRgb(const char* path, host::ArgbPicture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_BGRA;
  out.width = int(image.width);
  out.height = int(image.height);
  out.pixels.resize(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return false;
  for (uint32_t& p : out.pixels) p |= 0xFF000000u;
  return out.width > 0 && out.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lumenf-icon LOGO.png ICON.png\n");
    return 2;
  }
  host::ArgbPicture logo, band;
  if (!readRgb(argv[1], logo)) {
    std::fprintf(stderr, "lumenf-icon: %s: not a readable PNG\n", argv[1]);
    return 1;
  }
  // The logo keeps its proportions: 256 wide, centred.
  int bandHeight = kSize * logo.height / logo.width;
  host::scalePicture(logo, kSize, bandHeight, host::ScaleMode::Smooth, band);
  int top = (kSize - bandHeight) / 2;
  std::vector<uint8_t> rgb(size_t(kSize) * kSize * 3);
  for (int y = 0; y < kSize; ++y) {
    int from = std::min(std::max(y - top, 0), bandHeight - 1);
    for (int x = 0; x < kSize; ++x) {
      uint32_t c = band.pixels[size_t(from) * kSize + size_t(x)];
      uint8_t* p = &rgb[(size_t(y) * kSize + size_t(x)) * 3];
      p[0] = uint8_t(c >> 16);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c);
    }
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!host::encodeRgbPng(kSize, kSize, rgb.data(), bytes, error) ||
      !host::writeFileBytes(argv[2], bytes, error)) {
    std::fprintf(stderr, "lumenf-icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
