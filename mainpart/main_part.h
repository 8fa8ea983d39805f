// The main part's state for one run and the procedures of its sequence:
// start-up with the opening picture, the twelve slots, the shutdown.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/runtime.h"

namespace mainpart {

struct MainPart {
  explicit MainPart(pc::Machine& machine) : rt(machine) {}
  runtime::Runtime rt;
  // The shared palette buffer effects load into and fade in.
  std::array<uint8_t, 768> palette{};
  // Slot 2's load of the shatter picture keeps this mark; the shatter of
  // slot 3 releases it.
  runtime::MemoryMark shatterMark{};
  uint32_t shatterPicture = 0;
  uint32_t shatterPalette = 0;
  // The waves' set-up (slot 10) leaves its mark and buffers to the run
  // (slot 11), which releases them.
  struct WavesData {
    runtime::MemoryMark mark{};
    uint32_t heights = 0, amplitude = 0, columns = 0, map = 0, palette = 0, picture = 0;
  } waves;
  // The morph's set-up (slot 10) leaves its mark and records to the run
  // (slot 12), which releases them.
  struct MorphData {
    runtime::MemoryMark mark{};
    uint32_t palette = 0, work = 0;
    std::array<uint32_t, 16> tables{};
    std::array<uint32_t, 8> mesh{}, texture{}, name{};
    bool ready = false;
  } morph;
};

// Shown when the part starts outside a show (the screen not in mode 13h):
// LOGO2.PIX on the page at 48000 with LOGO1.PAL.
void showOpeningPicture(MainPart& part);

// Before slot `number`: false after an ESC (stopKey 1) ended the previous
// slot (slot 1 is always entered); else stopKey is cleared, the slot is
// traced and true returned.
bool enterSlot(MainPart& part, int number, const char* name);

// Runs the twelve slots' effects with the stop rules: stopKey is cleared
// before each slot, and an ESC (stopKey 1) after a slot skips all the rest.
void runSequence(MainPart& part);

}  // namespace mainpart
