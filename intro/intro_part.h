// The intro part's state for one run: the runtime, the three image buffers
// its effects share and the page ring position the zoom hands to the warp.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/runtime.h"

namespace intro {

struct IntroPart {
  explicit IntroPart(pc::Machine& machine) : rt(machine) {}
  runtime::Runtime rt;
  uint32_t logoTexture = 0;  // 256 x 256, "logo1.pix"
  uint32_t logoPicture = 0;  // 320 x 200, "logo2.pix"
  uint32_t zoomTexture = 0;  // 512 x 128, built from the screen by the zoom
  std::array<uint8_t, 768> logoPalette{};
  // The unchained page drawn next (0, 16000 or 32000): the warp goes on
  // from wherever the zoom stopped.
  uint32_t drawPage = 0;
};

// 2.30 product, 64 bits wide, shifted arithmetically.
inline int32_t mul30(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 30); }
// The cosTable entry of a 16-bit angle (taken modulo one turn).
inline int32_t cosAt(const runtime::CosTable& t, uint32_t angle) {
  return t[(angle & 0xFFFF) >> 4];
}
// cos(a + quarter turn) = -sin(a).
inline int32_t snAt(const runtime::CosTable& t, uint32_t angle) { return cosAt(t, angle + 0x4000); }

}  // namespace intro
