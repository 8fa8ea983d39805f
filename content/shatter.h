// The picture the screen shatter uncovers: ORBLORD.PIX / ORBLORD.PAL.
#pragma once
#include "content/image_canvas.h"
#include "content/registry.h"
namespace content {
Canvas paintOrbLord();
void addOrbLord(Registry& registry);
}  // namespace content
