// The Lumenflare logo: LOGO2.PIX (the 320×200 picture the intro ends on and
// the main part opens with), LOGO1.PIX (the same logo as a 256×256 texture
// that tiles, for the intro's warp) and their shared palette LOGO1.PAL.
#pragma once

#include "content/image_canvas.h"
#include "content/registry.h"

namespace content {

Canvas paintLogoPicture();  // 320×200
Canvas paintLogoTexture();  // 256×256, seamless in both directions
void addLogo(Registry& registry);

}  // namespace content
