// libFuzzer target for the figure file's layout, both ways. Any bytes go
// through the checking reader, which never reads past them; a file it
// accepts is written back to exactly the same bytes. And the same bytes,
// taken as the fields of a figure that fits the layout, are written and
// must read back as that figure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/rubber_figure_format.h"

namespace {

// Fields drawn from the input in order, 0 once it runs out.
struct Draw {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(at < size ? data[at++] : 0) << (8 * i);
    return v;
  }
  uint8_t u8() { return at < size ? data[at++] : 0; }
};

formats::RubberFigureFile figureOf(const uint8_t* data, size_t size) {
  Draw d{data, size};
  formats::RubberFigureFile f;
  const uint32_t types = 1 + d.u8() % 4, points = 1 + d.u8() % 16, springs = d.u8() % 24;
  for (uint32_t i = 0; i < types; ++i)
    f.types.push_back({int32_t(d.u32()), int32_t(d.u32()), int32_t(d.u32()), int32_t(d.u32())});
  for (uint32_t i = 0; i < points; ++i)
    f.points.push_back({int32_t(d.u32()), int32_t(d.u32()), int32_t(d.u32()), int32_t(d.u32())});
  for (uint32_t i = 0; i < springs; ++i)
    f.springs.push_back({int32_t(d.u32()), d.u8() % points, d.u8() % points, d.u8() % types});
  f.textureWidth = d.u8() % 9;
  if (f.textureWidth == 0) return f;
  f.textureRows = 1 + d.u8() % 8;
  for (uint32_t i = 0; i < points; ++i)
    f.texels.push_back({int16_t(d.u8() % f.textureWidth), int16_t(d.u8() % f.textureRows)});
  const uint32_t triangles = d.u8() % 8;
  for (uint32_t i = 0; i < triangles; ++i)
    f.triangles.push_back({d.u8() % points, d.u8() % points, d.u8() % points});
  for (uint32_t i = 0; i < formats::kPaletteBytes; ++i) f.palette.push_back(d.u8());
  for (uint32_t i = 0; i < f.textureWidth * f.textureRows; ++i) f.texture.push_back(d.u8());
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  formats::RubberFigureFile f;
  if (formats::readRubberFigure(data, size, f).empty() &&
      formats::writeRubberFigure(f) != std::vector<uint8_t>(data, data + size))
    std::abort();

  const formats::RubberFigureFile made = figureOf(data, size);
  const std::vector<uint8_t> file = formats::writeRubberFigure(made);
  formats::RubberFigureFile back;
  if (!formats::readRubberFigure(file.data(), file.size(), back).empty()) std::abort();
  if (formats::writeRubberFigure(back) != file) std::abort();
  if (back.points.size() != made.points.size() || back.texture != made.texture) std::abort();
  return 0;
}
