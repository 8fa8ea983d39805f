#include <string>

#include "mainpart/main_part.h"

namespace mainpart {

bool enterSlot(MainPart& part, int number, const char* name) {
  runtime::Runtime& rt = part.rt;
  if (number > 1 && rt.stopKey == runtime::kStopEsc) return false;
  rt.stopKey = runtime::kStopNone;
  rt.pc.trace("slot", {{"number", int64_t(number)}, {"name", std::string(name)}});
  return true;
}

void runSequence(MainPart& part) {
  if (!enterSlot(part, 1, "melt")) return;
  slot1Melt(part);
  if (!enterSlot(part, 2, "dots")) return;
  slot2DotsAndShatterLoad(part);
  if (!enterSlot(part, 3, "shatter")) return;
  slot3Shatter(part);
  if (!enterSlot(part, 4, "landscape")) return;
  slot4Landscape(part);
  if (!enterSlot(part, 5, "cube")) return;
  slot5Cube(part);
  if (!enterSlot(part, 6, "checkerboards")) return;
  slot6Checkerboards(part);
  if (!enterSlot(part, 7, "plasma")) return;
  slot7Plasma(part);
  if (!enterSlot(part, 8, "rubber figures")) return;
  slot8RubberFigures(part);
  if (!enterSlot(part, 9, "planet")) return;
  slot9Planet(part);
  if (!enterSlot(part, 10, "morph and waves set-up")) return;
  slot10MorphAndWavesSetUp(part);
  if (!enterSlot(part, 11, "waves")) return;
  slot11WavesRun(part);
  if (!enterSlot(part, 12, "morph")) return;
  slot12MorphRun(part);
}

}  // namespace mainpart
