/*
 * Saves 8-bit RGB buffers as PNG files through libpng, and expands palette-indexed pixels into
 * buffers of that layout.
 */
#include "content/image_png.h"

#include <png.h>

#include <cstdio>

namespace content {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3) {
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // libpng reports errors by jumping back here with a nonzero value, which takes the else branch,
  // so the cleanup below runs either way.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]));
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Closing flushes buffered data and can itself fail; after any failure the partial file is
  // removed.
  if (std::fclose(file) != 0) ok = false;
  if (!ok) std::remove(path.c_str());
  return ok;
}

std::vector<uint8_t> indexedToRgb(const std::vector<uint8_t>& pixels,
                                  const std::vector<uint8_t>& palette) {
  std::vector<uint8_t> rgb(pixels.size() * 3, 0);
  for (size_t i = 0; i < pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      size_t at = pixels[i] * 3u + c;
      // Indices beyond a short palette come out black.
      uint8_t v = at < palette.size() ? (palette[at] & 63) : 0;
      // Repeating the top bits stretches 0…63 to the full 0…255: 63 becomes 255 and 32 becomes
      // 130.
      rgb[i * 3 + c] = static_cast<uint8_t>((v << 2) | (v >> 4));
    }
  }
  return rgb;
}

}  // namespace content
