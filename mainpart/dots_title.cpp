#include "mainpart/dots_title.h"

#include "formats/palette_format.h"
#include "runtime/vga_services.h"

namespace mainpart {

namespace {

// One movement: position(i) each frame until the counter reaches limit or a
// key stops the title. False when a key stopped it.
template <typename Position>
bool move(runtime::Runtime& rt, uint32_t limit, Position position) {
  for (uint32_t i = 0; i < limit; i = titleStep(i)) {
    position(i);
    rt.playerCommand(2);
    rt.waitFrames(1);
    if (rt.stopKey != runtime::kStopNone) return false;
  }
  return true;
}

void settle(runtime::Runtime& rt) {
  rt.waitFrames(0);
  rt.playerCommand(2);
  rt.waitFrames(1);
}

}  // namespace

int titleFrames(uint32_t limit) {
  int frames = 0;
  for (uint32_t i = 0; i < limit; i = titleStep(i)) ++frames;
  return frames;
}

void dotsTitle(MainPart& part, uint32_t picture) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  rt.timer.stopFrameTimer();
  rt.playerCommand(0);
  rt.loadFile("24000.pix", picture, 64000);
  rt.loadFile("24000.pal", part.palette.data(), formats::kPaletteBytes);
  rt.playerCommand(1);
  rt.timer.startFrameTimer(0);
  for (int k = 0; k < 4; ++k) rt.playerCommand(2);

  runtime::clearVideo(m, 0, 65536);
  runtime::setStartAddress(m, 32000);
  settle(rt);

  // Rows 0-99 the lower half, 100-299 the first pixel's colour, 300-399 the
  // upper half, 400-599 black, 600-799 the whole picture; the screen still
  // shows the black rows while this is built.
  runtime::setPalette(m, 0, 256, part.palette.data());
  runtime::fillVideo(m, 0, 32000, rt.ram(picture, 1)[0]);
  runtime::putChunky(m, 48000, picture, 16000);
  runtime::putChunky(m, 0, picture + 32000, 8000);
  runtime::putChunky(m, 24000, picture, 8000);
  settle(rt);

  bool running =
      move(rt, 400, [&](uint32_t i) { runtime::setSplitLine(m, uint16_t(400 - i / 2)); });
  if (running) {
    runtime::setSplitLine(m, 200);
    running = move(
        rt, 400, [&](uint32_t i) { runtime::setStartAddress(m, uint16_t(32000 - (i / 4) * 80)); });
  }
  if (running) {
    runtime::setStartAddress(m, 48000);
    rt.playerCommand(2);
    rt.waitFrames(1);
    runtime::setSplitLine(m, 1000);
    for (int k = 0; k < 40; ++k) {
      rt.playerCommand(2);
      rt.waitFrames(1);
    }
    move(rt, 800, [&](uint32_t i) { runtime::setStartAddress(m, uint16_t(48000 - (i / 4) * 80)); });
  }
  rt.playerCommand(2);
  runtime::setSplitLine(m, 1000);
  runtime::setStartAddress(m, 32000);
  rt.playerCommand(2);
  rt.waitFrames(1);
}

}  // namespace mainpart
