#include "content/plasma.h"

#include <algorithm>
#include <cmath>

#include "content/image_palette.h"
#include "formats/palette_format.h"
#include "formats/plasma_remap_format.h"

namespace content {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Entries 14 ... 83 run from white to black for the closing star; entries
// 128 ... 255 are one closed cycle (255 sits next to 128 on the grid's
// signed heights), polished metal: deep blue shadows, steel, a white glint,
// a warm copper reflection, back to shadow.
Bytes plasmaPalette() {
  std::vector<uint8_t> pal(formats::kPaletteBytes, 0);
  placeColours(pal, 14, rampColours({hexColour(0xFFFFFF), hexColour(0x000000)}, 70));
  const std::vector<Rgb> stops = {hexColour(0x060A24), hexColour(0x28406E), hexColour(0x8CA8C8),
                                  hexColour(0xFFFFFF), hexColour(0x9AB0C4), hexColour(0x34405A),
                                  hexColour(0x140C14), hexColour(0x6A3A22), hexColour(0xD89A5A),
                                  hexColour(0xFFF0D0), hexColour(0x7A6A78), hexColour(0x202A4A),
                                  hexColour(0x060A24)};
  std::vector<Colour6> cycle;
  for (int i = 0; i < 128; ++i) cycle.push_back(toColour6(ramp(stops, i / 128.0f)));
  placeColours(pal, 128, cycle);
  return pal;
}

// Row: the angle around the centre in hundredths of a turn; column: the
// distance, 0 ... 100, with the pixels' 5:6 aspect so the rings are round.
Bytes plasmaRemap() {
  constexpr int grid = int(formats::kRemapGrid);
  Bytes out(formats::kRemapBytes);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      double dx = x - 159.5, dy = (y - 99.5) * 1.2;
      double turn = std::atan2(dy, dx) / (2 * kPi);
      if (turn < 0) turn += 1;
      int row = std::clamp(int(turn * grid), 0, grid - 1);
      int column =
          std::clamp(int(std::sqrt(dx * dx + dy * dy) / 2), 0, int(formats::kRemapMaxColumn));
      formats::putRemapCell(out.data(), uint32_t(y * 320 + x), uint8_t(row), uint8_t(column));
    }
  }
  return out;
}

void addPlasma(Registry& registry) {
  registry.addMember("PLASM.PAL", plasmaPalette());
  registry.addMember("REMAP.DAT", plasmaRemap());
}

}  // namespace content
