/*
 * Turns a picture of palette indices, or ready RGB rows, into PNG bytes in memory and, on request,
 * into a file. encodeIndexedPng keeps the indices when one DAC served the whole picture; otherwise
 * exactColours rebuilds them from the DAC of each line, or falls back to RGB. Both encoders end in
 * writePng, which drives libpng and collects its output through callbacks. A libpng error jumps
 * back into writePng and leaves it as false with a message. Files are opened only after encoding
 * has succeeded.
 */
#include "host/indexed_png.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>
#include <unordered_map>

namespace host {

namespace {

struct Writer {
  std::vector<uint8_t>* out;
};

// libpng hands over the file in pieces, in order; appending them builds the whole PNG in the
// caller's vector.
void writeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* w = static_cast<Writer*>(png_get_io_ptr(png));
  w->out->insert(w->out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng does not allow an error handler to return. The message is copied into writePng's string
// first, then the jump lands at the setjmp there.
void errorHandler(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

// Warnings are dropped and encoding goes on.
void warningHandler(png_structp, png_const_charp) {}

}  // namespace

namespace {

// One line with different DAC bytes is enough, even if its pixels do not use the changed entry.
// Comparing pointers first spares the 768-byte comparison for lines that share the picture's DAC.
bool dacVaries(const IndexedImage& image) {
  if (!image.lineDac) return false;
  for (int y = 0; y < image.height; ++y) {
    if (image.lineDac[y] != image.dac && std::memcmp(image.lineDac[y], image.dac, 768) != 0) {
      return true;
    }
  }
  return false;
}

// Packs the colour as red, green, blue from the high byte down, so equal colours compare equal as
// numbers. DAC components 63, 0, 21 widen to 255, 0, 85 and give 0xFF0055.
uint32_t rgbOf(const uint8_t* dac, uint8_t index) {
  return uint32_t(dacTo8(dac[index * 3])) << 16 | uint32_t(dacTo8(dac[index * 3 + 1])) << 8 |
         dacTo8(dac[index * 3 + 2]);
}

// The picture in the colours each line was shown with: a palette of first
// appearance and new indices, or (more than 256 colours) RGB triples.
struct ExactColours {
  std::vector<png_color> palette;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> rgb;  // set when the palette would overflow
};

// Needs a DAC for every line, which dacVaries has established. Palette slots belong to colours,
// not to DAC entries: two indices showing the same colour share a slot, and one index whose colour
// changes gets several. If `rgb` is filled on return, the palette and indices are incomplete and
// must not be used.
void exactColours(const IndexedImage& image, ExactColours& out) {
  size_t w = size_t(image.width);
  out.indices.resize(w * size_t(image.height));
  std::unordered_map<uint32_t, uint8_t> known;
  for (int y = 0; y < image.height && out.rgb.empty(); ++y) {
    const uint8_t* dac = image.lineDac[y];
    // Maps this line's indices to palette slots, with -1 for not looked up yet. It starts afresh
    // on each line, because the next DAC may give the same index another colour.
    int cache[256];
    std::fill(std::begin(cache), std::end(cache), -1);
    for (size_t x = 0; x < w; ++x) {
      uint8_t v = image.pixels[size_t(y) * w + x];
      if (cache[v] < 0) {
        uint32_t c = rgbOf(dac, v);
        auto it = known.find(c);
        if (it == known.end()) {
          if (out.palette.size() == 256) {
            // This is the 257th colour. The break leaves only the current line; the now non-empty
            // `rgb` ends the outer loop.
            out.rgb.resize(w * size_t(image.height) * 3);
            break;
          }
          it = known.emplace(c, uint8_t(out.palette.size())).first;
          out.palette.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
        cache[v] = it->second;
      }
      out.indices[size_t(y) * w + x] = uint8_t(cache[v]);
    }
  }
  if (out.rgb.empty()) return;
  // The RGB pass starts again from the top, since the lines already done exist only as indices.
  for (int y = 0; y < image.height; ++y) {
    for (size_t x = 0; x < w; ++x) {
      uint32_t c = rgbOf(image.lineDac[y], image.pixels[size_t(y) * w + x]);
      uint8_t* p = &out.rgb[(size_t(y) * w + x) * 3];
      p[0] = uint8_t(c >> 16);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c);
    }
  }
}

}  // namespace

void pixelAspect(int width, int height, uint32_t& x, uint32_t& y) {
  // Pixels a unit across : down, so that width x height shows at 4:3.
  uint64_t a = 3 * uint64_t(width), b = 4 * uint64_t(height);
  // For 320x400 the terms are 960 and 1600, their divisor is 320 and the result is 3:5; 720x400
  // gives 27:20. The divisor is 0 only when both sizes are, and then the ratio is 1:1.
  uint64_t g = std::gcd(a, b);
  x = g ? uint32_t(a / g) : 1;
  y = g ? uint32_t(b / g) : 1;
}

// The libpng part alone: nothing here is changed after setjmp.
bool writePng(int width, int height, int colourType, const std::vector<png_color>& palette,
              const uint8_t* rows, size_t rowBytes, std::vector<uint8_t>& out, std::string& error,
              bool fourToThree) {
  std::string pngError;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, errorHandler, warningHandler);
  if (!png) {
    error = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  Writer writer{&out};
  // Any libpng error after this point arrives here a second time with a non-zero value. Both
  // structures are freed, and the bytes written so far are cleared so that the caller never sees
  // half a PNG.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "PNG encoder: " + pngError;
    out.clear();
    return false;
  }
  png_set_write_fn(png, &writer, writeBytes, flushNothing);
  // Fixed settings: the same picture gives the same bytes with every build.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
  }
  if (fourToThree) {
    // The scan-out's dots are not square: viewers that honour pHYs show
    // 320x400 (or 720x400) at 4:3, as the monitor did.
    uint32_t x = 1, y = 1;
    pixelAspect(width, height, x, y);
    // With an unknown unit, the two numbers state only the shape of a pixel, not a print size.
    png_set_pHYs(png, info, x, y, PNG_RESOLUTION_UNKNOWN);
  }
  // Writes the chunks that come before the picture data, so the palette and the pixel shape have
  // to be set by now.
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // The cast only meets the parameter type: libpng copies the row before working on it. Rows
    // follow each other without padding.
    png_write_row(png, const_cast<png_bytep>(rows + size_t(y) * rowBytes));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool encodeIndexedPng(const IndexedImage& image, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  if (image.width <= 0 || image.height <= 0 || !image.pixels || !image.dac) {
    error = "empty picture";
    return false;
  }
  // `rows` may point into this object, so it has to live until writePng returns.
  ExactColours exact;
  std::vector<png_color> palette(256);
  const uint8_t* rows = image.pixels;
  size_t rowBytes = size_t(image.width);
  int colourType = PNG_COLOR_TYPE_PALETTE;
  if (dacVaries(image)) {
    exactColours(image, exact);
    if (exact.rgb.empty()) {
      // Only the colours found go into the file, so this palette can have fewer than 256 entries.
      palette = exact.palette;
      rows = exact.indices.data();
    } else {
      colourType = PNG_COLOR_TYPE_RGB;
      rows = exact.rgb.data();
      rowBytes *= 3;
    }
  } else {
    // With a single DAC the indices stay as they are, and all 256 entries are written, used or
    // not.
    for (int i = 0; i < 256; ++i) {
      palette[size_t(i)].red = dacTo8(image.dac[i * 3]);
      palette[size_t(i)].green = dacTo8(image.dac[i * 3 + 1]);
      palette[size_t(i)].blue = dacTo8(image.dac[i * 3 + 2]);
    }
  }
  return writePng(image.width, image.height, colourType, palette, rows, rowBytes, out, error, true);
}

bool encodeRgbPng(int width, int height, const uint8_t* rgb, std::vector<uint8_t>& out,
                  std::string& error) {
  out.clear();
  if (width <= 0 || height <= 0 || !rgb) {
    error = "empty picture";
    return false;
  }
  return writePng(width, height, PNG_COLOR_TYPE_RGB, {}, rgb, size_t(width) * 3, out, error, false);
}

bool writeIndexedPng(const std::string& path, const IndexedImage& image, std::string& error) {
  std::vector<uint8_t> bytes;
  std::string why;
  // The path is added here because the encoder does not know it; writeFileBytes puts it in its own
  // messages.
  if (!encodeIndexedPng(image, bytes, why)) {
    error = path + ": " + why;
    return false;
  }
  return writeFileBytes(path, bytes, error);
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = path + ": cannot create: " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, because buffered bytes may fail to reach the disk only then.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) error = path + ": write failed: " + std::strerror(errno);
  return ok;
}

}  // namespace host
