// Notes the window draws over the picture ("Paused", "Seeking to planet",
// the key list, "Volume 70 %"): white 8x16 text of the VGA font on a dark,
// half transparent box, drawn by the host and never into video memory.
#pragma once

#include <string>
#include <vector>

#include "host/sharp_scaler.h"

namespace host {

// The box of `lines` with every font dot `scale` x `scale` pixels, in
// premultiplied-free ARGB with alpha (0xAARRGGBB).
void noteBox(const std::vector<std::string>& lines, int scale, ArgbPicture& out);

}  // namespace host
