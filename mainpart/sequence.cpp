// The twelve slots in order, each entered through the stop rules.
#include <string>

#include "mainpart/checkerboards.h"
#include "mainpart/cube.h"
#include "mainpart/dots.h"
#include "mainpart/landscape.h"
#include "mainpart/main_part.h"
#include "mainpart/melt.h"
#include "mainpart/morph.h"
#include "mainpart/planet.h"
#include "mainpart/plasma.h"
#include "mainpart/rubber.h"
#include "mainpart/shatter.h"
#include "mainpart/waves.h"

namespace mainpart {

bool enterSlot(MainPart& part, int number, const char* name) {
  runtime::Runtime& rt = part.rt;
  if (number > 1 && rt.stopKey == runtime::kStopEsc) return false;
  rt.stopKey = runtime::kStopNone;
  rt.machine.trace("slot", {{"number", int64_t(number)}, {"name", std::string(name)}});
  return true;
}

void runSequence(MainPart& part) {
  if (!enterSlot(part, 1, "melt")) return;
  screenMelt(part);
  if (!enterSlot(part, 2, "dots")) return;
  // The shatter picture's load and the dots run back to back, with no stop
  // test between them; the load's mark stays taken until the shatter ends.
  loadShatterPicture(part);
  dotsEffect(part);
  if (!enterSlot(part, 3, "shatter")) return;
  screenShatter(part);
  if (!enterSlot(part, 4, "landscape")) return;
  landscape(part);
  if (!enterSlot(part, 5, "cube")) return;
  translucentCube(part);
  if (!enterSlot(part, 6, "checkerboards")) return;
  checkerboards(part);
  if (!enterSlot(part, 7, "plasma")) return;
  chromePlasma(part);
  if (!enterSlot(part, 8, "rubber figures")) return;
  rubberFigures(part);
  if (!enterSlot(part, 9, "planet")) return;
  planet(part);
  // The two set-ups run together; each run comes later and releases what
  // its set-up keeps.
  if (!enterSlot(part, 10, "morph and waves set-up")) return;
  morphSetUp(part);
  wavesSetUp(part);
  if (!enterSlot(part, 11, "waves")) return;
  wavesRun(part);
  if (!enterSlot(part, 12, "morph")) return;
  morphRun(part);
}

}  // namespace mainpart
