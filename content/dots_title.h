// The dots' title card 24000.PIX / 24000.PAL.
#pragma once
#include "content/image_canvas.h"
#include "content/registry.h"
namespace content {
Canvas paintDotsTitle();
void addDotsTitle(Registry& registry);
}  // namespace content
