/*
 * Loads a picture through a temporary buffer into video memory at 48000 and shows it, with the
 * palette black until the pixels are in place.
 */
#include "formats/palette_format.h"
#include "mainpart/main_part.h"
#include "runtime/vga_services.h"

namespace mainpart {

void showOpeningPicture(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  runtime::setUnchained(m);
  runtime::blackPalette(m);
  runtime::clearVideo(m, 0, 65536);
  rt.loadFile("logo1.pal", part.palette.data(), formats::kPaletteBytes);
  runtime::MemoryMark mark = rt.markMemory();
  uint32_t picture = rt.allocOrPanic(64000, "En memoria");
  rt.loadFile("logo2.pix", picture, 64000);
  // 64000 pixels over four planes take 16000 addresses.
  runtime::putChunky(m, 48000, picture, 16000);
  rt.releaseMemory(mark);
  runtime::setPalette(m, 0, 256, part.palette.data());
  runtime::setStartAddress(m, 48000);
}

}  // namespace mainpart
