#include "mainpart/main_part.h"

namespace mainpart {

namespace {

struct Slot {
  const char* name;
  void (*run)(MainPart&);
};

constexpr Slot kSlots[] = {
    {"melt", slot1Melt},       {"dots", slot2DotsAndShatterLoad},
    {"shatter", slot3Shatter}, {"landscape", slot4Landscape},
    {"cube", slot5Cube},       {"checkerboards", slot6Checkerboards},
    {"plasma", slot7Plasma},   {"rubber", slot8RubberFigures},
    {"planet", slot9Planet},   {"morph and waves set-up", slot10MorphAndWavesSetUp},
    {"waves", slot11WavesRun}, {"morph", slot12MorphRun},
};

}  // namespace

void runSequence(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  int number = 1;
  for (const Slot& slot : kSlots) {
    if (number > 1 && rt.stopKey == runtime::kStopEsc) break;
    rt.stopKey = runtime::kStopNone;
    rt.pc.trace("slot", {{"number", int64_t(number)}, {"name", std::string(slot.name)}});
    slot.run(part);
    ++number;
  }
}

}  // namespace mainpart
