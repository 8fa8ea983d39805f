// The intro part's state for one run: the runtime, the three image buffers
// its effects share and the page ring position the zoom hands to the warp.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/cos_table.h"
#include "runtime/fixed_point.h"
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

using runtime::cosOf;
using runtime::minusSinOf;
using runtime::mul30;

}  // namespace intro
