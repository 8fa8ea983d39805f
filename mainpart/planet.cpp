// The planet's run: set-up on the chained screen, the frame loop until
// mark 12h or a stop key, and the way back to the unchained mode.
#include "mainpart/planet.h"

#include <cstring>

#include "formats/palette_format.h"
#include "runtime/vga_services.h"

namespace mainpart {

void planet(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  rt.pollPlayer(runtime::kCatchUpPolls);
  rt.timer.stopFrameTimer();
  rt.playerCommand(0);
  runtime::MemoryMark mark = rt.markMemory();

  uint32_t map = rt.allocOrPanic(kPlanetMapBytes, "Memoria 1 en PL");
  rt.loadFile("pl.pix", map, kPlanetMapBytes);
  uint32_t palette = rt.allocOrPanic(768, "Memoria 2 en PL");
  rt.loadFile("pl.pal", palette, formats::kPaletteBytes);
  uint32_t stars = rt.allocOrPanic(12 * kPlanetStars, "Memoria 3 en PL");
  uint32_t offsets = rt.allocOrPanic(4 * kPlanetStars, "Memoria 4 en PL");
  // Four bytes over, so that the buffer can start on the next multiple of 4.
  uint32_t buffer = (rt.allocOrPanic(64004, "Memoria 5 en PL") + 4) & ~3u;

  PlanetFrame f;
  f.buffer = rt.ram(buffer, 64000);
  f.map = rt.ram(map, kPlanetMapBytes);
  f.stars = rt.ram(stars, 12 * kPlanetStars);
  f.lastOffsets = rt.ram(offsets, 4 * kPlanetStars);
  std::memset(f.buffer, 0, 64000);
  runtime::rechain(m);
  storePlanetStars(f.stars, f.lastOffsets, makePlanetStars(rt.cosTable, rt.rng));
  const PlanetTables tables = makePlanetTables();

  rt.playerCommand(1);
  rt.pollPlayer(runtime::kCatchUpPolls);
  rt.timer.startFrameTimer(0);
  rt.waitFrames(0);
  rt.waitFrames(1);
  runtime::setPalette(m, 0, 256, rt.ram(palette, 768));
  runtime::setStartAddress(m, 0);

  PlanetMotion s;
  // At least one frame is drawn, even when the mark has passed already.
  do {
    rt.pollPlayer(runtime::kCatchUpPolls);
    uint32_t n = rt.waitFrames(1);
    PlanetMatrix g = planetMatrix(rt.cosTable, s.ga, s.gb, s.gc);
    PlanetMatrix l = planetMatrix(rt.cosTable, s.la, s.lb, s.lc);
    drawPlanetStars(f, g);
    drawPlanetGlobe(f, tables, g, l);
    m.writeBlock(runtime::kVideoBase, f.buffer, 64000);
    advancePlanet(rt.cosTable, s, n);
  } while (rt.player.playerMark(0x12) == 0 && rt.stopKey == runtime::kStopNone);

  if (rt.stopKey != runtime::kStopNone) rt.player.jumpUnlessMark(0x13, 0x3640);
  runtime::blackPalette(m);
  rt.waitFrames(0);
  rt.waitFrames(1);
  runtime::unchain(m);
  rt.waitFrames(1);
  rt.releaseMemory(mark);
}

}  // namespace mainpart
