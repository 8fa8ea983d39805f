// libFuzzer target: any bytes through the figure file's checking reader.
// It never reads past the input, and a file it accepts is written back to
// exactly the same bytes: the reader and the writer agree on the layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/rubber_figure_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  formats::RubberFigureFile f;
  if (!formats::readRubberFigure(data, size, f).empty()) return 0;
  if (formats::writeRubberFigure(f) != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}
