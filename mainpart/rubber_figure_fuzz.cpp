// libFuzzer target: a figure file (*.FIG) of any bytes, read as the rubber
// figures read it, then moved by its springs and drawn as the effect does.
// Memory is given out in exact blocks (so a read past an array is seen),
// and the picture it is drawn into sits between guard bytes that must stay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "mainpart/polygon.h"
#include "mainpart/rubber.h"

namespace {

constexpr size_t kGuard = 1024;
constexpr uint8_t kMark = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const mainpart::RubberLengthTable table = mainpart::rubberLengthTable();
  size_t at = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  mainpart::RubberFigure f;
  mainpart::readRubberFigure({[&](uint8_t* dest, uint32_t bytes) {
                                const uint32_t n = uint32_t(std::min<size_t>(bytes, size - at));
                                if (n) std::memcpy(dest, data + at, n);
                                at += n;
                                return n;
                              },
                              [&](uint32_t bytes) {
                                blocks.emplace_back(new uint8_t[bytes]());
                                return blocks.back().get();
                              }},
                             f);
  if (f.n > 4096 || f.s > 4096) return 0;  // large figures only take longer
  // The arena of the first stage.
  const mainpart::RubberWorld world{-140 << 16, -47 << 16, 142 << 16, 84 << 16, 5, 31, 5};
  std::vector<uint8_t> picture(kGuard + 64000 + kGuard, kMark);
  std::memset(picture.data() + kGuard, 0, 64000);
  mainpart::Polygon poly;
  for (int step = 0; step < 3; ++step) {
    mainpart::stepSprings(f, table);
    mainpart::stepPoints(f, world);
    mainpart::drawFigure(f, picture.data() + kGuard, poly);
  }
  for (size_t i = 0; i < kGuard; ++i)
    if (picture[i] != kMark || picture[picture.size() - 1 - i] != kMark) std::abort();
  return 0;
}
