// Slot 1, the screen melt: the opening picture on page 48000 runs down the
// screen, every pixel copying the one above it, a neighbour or one further
// up through a fixed table; the main part's music starts here.
#pragma once

#include <cstdint>
#include <vector>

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

// The table as the pixel each pixel copies, i + table[i] (0 ... 63999): the
// frame loop's copy, an eighth of the table's bytes to read per pixel less.
std::vector<uint16_t> meltSources(const uint8_t* table);
// meltFrame through those: dest[i] = source[sources[i]].
void meltFrameFrom(const uint8_t* source, const uint16_t* sources, uint8_t* dest);

void screenMelt(MainPart& part);

}  // namespace mainpart
