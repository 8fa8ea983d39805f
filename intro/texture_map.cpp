#include "intro/texture_map.h"

#include "runtime/vga_services.h"

namespace intro {

void mapRows(pc::Machine& m, uint32_t page, const TextureMapping& map, const uint8_t* texture,
             TextureLayout layout) {
  uint8_t bytes[80];
  for (int r = 0; r < 200; ++r) {
    for (int q = 0; q < 4; ++q) {
      for (int i = 0; i < 80; ++i) bytes[i] = sampleTexel(map, texture, 4 * i + q, r, layout);
      runtime::writeSequencer(m, 0x02, uint8_t(1 << q));
      m.writeBlock(runtime::kVideoBase + page + uint32_t(r) * 80, bytes, 80);
    }
  }
}

}  // namespace intro
