/*
 * Decodes a PNG file into RGB triples with libpng's simplified API; a failed read gives no pixels
 * and zero size.
 */
#include "tests/captured_png.h"

#include <png.h>

#include <cstring>

namespace wholerun {

Rgb readPng(const std::filesystem::path& path) {
  Rgb out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE depends on the format, so that is set first.
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  out.width = int(image.width);
  out.height = int(image.height);
  return out;
}

}  // namespace wholerun
