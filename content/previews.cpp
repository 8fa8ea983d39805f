/*
 * Turns the picture members of a registry into PNG files. A member is first tried as a rubber
 * figure, which is rendered on its background, and otherwise looked up by name and size to learn
 * its layout. Both routes end in row-major palette indices and a 768-byte palette, which are
 * expanded to RGB and written. A member with no known shape, too few bytes or no usable palette is
 * passed over silently; only a failed write is reported.
 */
#include "content/previews.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "content/image_png.h"
#include "content/rubber.h"
#include "formats/intro_title_format.h"
#include "formats/morph_format.h"
#include "formats/planar_picture_format.h"
#include "formats/planet_map_format.h"

namespace content {
namespace {

// How a picture member is laid out and which palette shows it.
struct Shape {
  std::string name;  // member name; "NAME?.PIX" stands for the digits 0…7
  int width, height;
  std::string palette;        // palette member; empty: a grey ramp over the values used
  bool paletteFirst = false;  // 768 palette bytes, then the picture
  bool planar = false;        // four planes of width/4 × height bytes
};

// Searched from the top, ahead of the general 64000-byte rule, so a listed name keeps its own
// palette: LOGO2.PIX is shown with LOGO1.PAL.
const std::vector<Shape>& shapes() {
  using namespace formats;
  static const std::vector<Shape> s = {
      {"LOGO2.PIX", 320, 200, "LOGO1.PAL"},
      {"LOGO1.PIX", 256, 256, "LOGO1.PAL"},
      {"PRESEN00.PIX", kIntroTitleWidth, kIntroTitleRows, ""},
      {"PRESEN01.PIX", kIntroTitleWidth, kIntroTitleRows, ""},
      {"PL.PIX", kPlanetMapWidth, kPlanetMapHeight, "PL.PAL"},
      {"CHAOS4C2.PIX", kMorphInterludeWidth, kMorphInterludeHeight, "CHAOS4C2.PAL"},
      {"NAME?.PIX", kMorphNameWidth, kMorphNameHeight, "FOTO0.PAL"},
      {"FOTO?.PIX", kMorphPortraitWidth, kMorphPortraitHeight, "FOTO0.PAL"},
      {"FBACK.GI4", kPlanarWidth, kPlanarHeight, "", true, true},
      {"DBACK.GI4", kPlanarWidth, kPlanarHeight, "", true, true},
  };
  return s;
}

// The lengths must be equal, so each '?' stands for exactly one decimal digit.
bool matches(const std::string& pattern, const std::string& name) {
  if (pattern.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] == '?' ? !(name[i] >= '0' && name[i] <= '9') : pattern[i] != name[i]) {
      return false;
    }
  }
  return true;
}

// Any other NAME.PIX of 64000 bytes is a 320×200 picture with NAME.PAL.
bool shapeOf(const std::string& name, size_t size, Shape& out) {
  for (const Shape& s : shapes()) {
    if (matches(s.name, name)) {
      out = s;
      return true;
    }
  }
  if (size == 64000 && name.size() > 4 && name.substr(name.size() - 4) == ".PIX") {
    out = {name, 320, 200, name.substr(0, name.size() - 4) + ".PAL"};
    return true;
  }
  return false;
}

// Stretches the indices in use over 0 to 63: with a highest index of 7, index 3 becomes 3 * 63 / 7
// = 27 and 7 becomes 63. A top of at least 1 avoids dividing by zero for an all-zero picture, and
// indices above the top stay at 63. The pixels must not be empty, because the maximum is
// dereferenced.
Bytes greyRamp(const Bytes& pixels) {
  const int top = std::max<int>(1, *std::max_element(pixels.begin(), pixels.end()));
  Bytes pal(768);
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) pal[i * 3 + k] = static_cast<uint8_t>(std::min(63, i * 63 / top));
  }
  return pal;
}

// A rubber figure is shown at its starting place on the background it
// appears on: the dancer on the stage, the others on the arena.
bool figurePreview(const Registry& registry, const std::string& name, const Bytes& bytes,
                   Bytes& pixels, Bytes& palette) {
  if (name.size() != 6 || name.substr(2) != ".FIG") return false;
  const std::string background = name == "D0.FIG" ? "DBACK.GI4" : "FBACK.GI4";
  if (!registry.has(background)) return false;
  Bytes still = rubberFigurePreview(bytes, registry.member(background));
  // The preview is empty when a reader refuses either file; the exact size makes the split below
  // valid.
  if (still.size() != 64000 + 768) return false;
  pixels.assign(still.begin(), still.begin() + 64000);
  palette.assign(still.begin() + 64000, still.end());
  return true;
}

}  // namespace

int writePreviews(const Registry& registry, const std::string& dir) {
  std::filesystem::create_directories(dir);
  int written = 0;
  for (const auto& [name, bytes] : registry.members()) {
    Bytes figurePixels, figurePalette;
    if (figurePreview(registry, name, bytes, figurePixels, figurePalette)) {
      const std::string path = (std::filesystem::path(dir) / (name + ".png")).string();
      if (writePng(path, 320, 200, indexedToRgb(figurePixels, figurePalette))) {
        ++written;
      } else {
        std::fprintf(stderr, "lumenf-content: cannot write the preview %s\n", path.c_str());
      }
      continue;
    }
    Shape shape;
    if (!shapeOf(name, bytes.size(), shape)) continue;
    const size_t pixelsAt = shape.paletteFirst ? 768 : 0;
    const size_t count = static_cast<size_t>(shape.width) * shape.height;
    if (bytes.size() < pixelsAt + count) continue;
    Bytes pixels(bytes.begin() + pixelsAt, bytes.begin() + pixelsAt + count);
    if (shape.planar) {
      const size_t plane = count / 4, row = shape.width / 4;
      for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
          // Pixel x lies in plane x % 4, at byte x / 4 of its row. In a 320×200 picture, pixel (5,
          // 1) is at 1 * 16000 + 1 * 80 + 1 = 16081 past the palette. The source is `bytes`, as
          // `pixels` is being overwritten.
          pixels[size_t(y) * shape.width + x] = bytes[pixelsAt + (x % 4) * plane + y * row + x / 4];
        }
      }
    }
    Bytes palette;
    // Tested before the empty name, since the GI4 shapes have both and must not get a grey ramp.
    if (shape.paletteFirst) {
      palette.assign(bytes.begin(), bytes.begin() + 768);
    } else if (shape.palette.empty()) {
      palette = greyRamp(pixels);
    } else if (registry.has(shape.palette) && registry.member(shape.palette).size() == 768) {
      palette = registry.member(shape.palette);
    } else {
      continue;
    }
    const std::string path = (std::filesystem::path(dir) / (name + ".png")).string();
    if (writePng(path, shape.width, shape.height, indexedToRgb(pixels, palette))) {
      ++written;
    } else {
      std::fprintf(stderr, "lumenf-content: cannot write the preview %s\n", path.c_str());
    }
  }
  return written;
}

}  // namespace content
