// Slot 1, the screen melt: the opening picture on page 48000 runs down the
// screen, every pixel copying the one above it, a neighbour or one further
// up through a fixed table; the main part's music starts here.
#pragma once

#include <cstdint>

#include "mainpart/main_part.h"

namespace mainpart {

constexpr uint32_t kMeltPixels = 64000;
constexpr int kMeltFrames = 221;

// Fills the 64000-entry displacement table (signed 32-bit, plane-separated
// order, 256000 bytes at tableLinear): every entry is the offset from a
// pixel to the pixel it copies. Its screen-order work table stays allocated
// until the caller releases its mark.
void makeTable(runtime::Runtime& rt, uint32_t tableLinear);

// One frame of the melt: dest[i] = source[i + table[i]].
// (The table is read as little-endian 32-bit words at any alignment.)
void meltFrame(const uint8_t* source, const uint8_t* table, uint8_t* dest);

void screenMelt(MainPart& part);

}  // namespace mainpart
