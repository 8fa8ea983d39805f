#include "host/indexed_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace host {

namespace {

struct Writer {
  std::vector<uint8_t>* out;
};

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* w = static_cast<Writer*>(png_get_io_ptr(png));
  w->out->insert(w->out->end(), data, data + length);
}

void flushNothing(png_structp) {}

void errorHandler(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void warningHandler(png_structp, png_const_charp) {}

}  // namespace

bool encodeIndexedPng(const IndexedImage& image, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  if (image.width <= 0 || image.height <= 0 || !image.pixels || !image.dac) {
    error = "empty picture";
    return false;
  }
  std::string pngError;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, errorHandler, warningHandler);
  if (!png) {
    error = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  Writer writer{&out};
  // Everything below may longjmp back here; no C++ objects with destructors
  // are created between setjmp and the end.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "PNG encoder: " + pngError;
    out.clear();
    return false;
  }
  png_set_write_fn(png, &writer, writeBytes, flushNothing);
  // Fixed settings: the same picture gives the same bytes with every build.
  png_set_compression_level(png, 6);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = dacTo8(image.dac[i * 3]);
    palette[i].green = dacTo8(image.dac[i * 3 + 1]);
    palette[i].blue = dacTo8(image.dac[i * 3 + 2]);
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(image.pixels + size_t(y) * size_t(image.width)));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writeIndexedPng(const std::string& path, const IndexedImage& image, std::string& error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!encodeIndexedPng(image, bytes, why)) {
    error = path + ": " + why;
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = path + ": cannot create: " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) error = path + ": write failed: " + std::strerror(errno);
  return ok;
}

}  // namespace host
