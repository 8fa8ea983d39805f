// The chrome plasma's data: PLASM.PAL (the star's white-to-black run and
// the plasma's chrome colour cycle) and REMAP.DAT (the polar mapping of
// every screen pixel onto the wave grid).
#pragma once

#include "content/registry.h"

namespace content {

Bytes plasmaPalette();
Bytes plasmaRemap();
void addPlasma(Registry& registry);

}  // namespace content
