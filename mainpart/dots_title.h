// The dots' title card: 24000.PIX brought in half by half by the CRTC alone
// (the lower half rises on the split screen, the upper half slides down),
// held, then scrolled down out of the screen. Every movement advances its
// step counter by i / 24 + 1 a frame, so it starts slowly and speeds up.
#pragma once

#include <cstdint>

#include "mainpart/main_part.h"

namespace mainpart {

// The accelerating step: the next value of a movement's counter.
constexpr uint32_t titleStep(uint32_t i) { return i + i / 24 + 1; }
// Frames a movement takes to bring its counter from 0 to limit.
int titleFrames(uint32_t limit);

// Runs in the dots' memory: picture is their 64000-byte buffer.
void dotsTitle(MainPart& part, uint32_t picture);

}  // namespace mainpart
