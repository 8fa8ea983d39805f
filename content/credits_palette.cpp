// The credits palette: a night sky from deep blue through bright blue to
// magenta (entries 1..114, one a screen row), the liquid from dark purple at
// the back through red-brown to gold at the front (115..200), and the
// pink-white ramps of the terminal glyphs and their glints (201..249).
#include <cmath>

#include "content/credits_data.h"
#include "formats/palette_format.h"

namespace content {
namespace {

struct Colour {
  double r, g, b;
};

// Linear ramp between two colours over entries [first, last].
void ramp(Bytes& pal, int first, int last, Colour a, Colour b) {
  for (int i = first; i <= last; ++i) {
    double t = last == first ? 0.0 : double(i - first) / double(last - first);
    double c[3] = {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
    for (int k = 0; k < 3; ++k) pal[size_t(i) * 3 + size_t(k)] = uint8_t(std::lround(c[k]));
  }
}

}  // namespace

Bytes creditsPalette() {
  Bytes pal(formats::kPaletteBytes, 0);
  ramp(pal, 1, 40, {0, 0, 12}, {0, 1, 34});
  ramp(pal, 40, 75, {0, 1, 34}, {0, 4, 63});
  ramp(pal, 75, 114, {0, 4, 63}, {63, 0, 63});
  ramp(pal, 115, 150, {37, 0, 28}, {34, 6, 10});
  ramp(pal, 150, 178, {34, 6, 10}, {52, 26, 6});
  ramp(pal, 178, 200, {52, 26, 6}, {63, 53, 12});
  ramp(pal, 201, 216, {37, 9, 39}, {63, 63, 63});
  ramp(pal, 217, 233, {63, 63, 63}, {37, 9, 39});
  ramp(pal, 234, 249, {37, 9, 39}, {63, 63, 63});
  return pal;
}

}  // namespace content
