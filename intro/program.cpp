#include "intro/program.h"

#include <string>

#include "formats/palette_format.h"
#include "intro/logo_warp.h"
#include "intro/spinning_zoom.h"
#include "intro/title_water.h"
#include "runtime/vga_services.h"

namespace intro {

namespace {
constexpr const char* kImageMemory = "Error de memoria en imagebuf.\r\n";
}

void startIntro(IntroPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  rt.playerCommand(1);
  runtime::setUnchained(m);
  runtime::blackPalette(m);
  runtime::clearVideo(m, 0, 65536);
  rt.timer.startFrameTimer(0);
  part.logoTexture = rt.allocOrPanic(65536, kImageMemory);
  part.logoPicture = rt.allocOrPanic(65536, kImageMemory);
  part.zoomTexture = rt.allocOrPanic(65536, kImageMemory);
  // A missing member leaves its buffer as it was.
  rt.loadFile("logo2.pix", part.logoPicture, 64000);
  rt.loadFile("logo1.pix", part.logoTexture, 65536);
  rt.loadFile("logo1.pal", part.logoPalette.data(), formats::kPaletteBytes);
}

void runIntro(IntroPart& part) {
  runtime::Runtime& rt = part.rt;
  if (rt.stopKey != runtime::kStopEsc) {
    rt.stopKey = runtime::kStopNone;
    rt.machine.trace("slot", {{"number", int64_t(1)}, {"name", std::string("title water")}});
    titleWater(part);
  }
  // A Space in the water (stopKey still 39h) skips the zoom as well.
  if (rt.stopKey == runtime::kStopNone) {
    rt.machine.trace("slot", {{"number", int64_t(2)}, {"name", std::string("spinning zoom")}});
    spinningZoom(part);
  }
  if (rt.stopKey != runtime::kStopEsc) {
    rt.stopKey = runtime::kStopNone;
    rt.machine.trace("slot", {{"number", int64_t(3)}, {"name", std::string("logo warp")}});
    logoWarp(part);
  }
  // The logo stays up until the music's end mark or a key.
  while (rt.stopKey == runtime::kStopNone) {
    if (rt.player.playerMark(3) != 0) break;
    rt.playerCommand(2);
    rt.machine.idle();  // nothing to compute: let time run to the next event
  }
}

int main(pc::Program& program) {
  IntroPart part(program.machine);
  part.rt.startUp();
  startIntro(part);
  runIntro(part);
  part.rt.shutDown();
  return 0;
}

}  // namespace intro
