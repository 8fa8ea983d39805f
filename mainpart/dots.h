// Slot 2's effect after its title: up to 12000 dots, each drawn in its own
// place and reflected through the screen centre, turning about the vertical
// axis on the chained screen. A hit buffer counts the dots on every pixel
// (bit 6 a dot in its own place, bit 7 a reflected one) and is the colour;
// a counter in the corner tells how many points are up. Ends on mark 0.
#pragma once

#include <array>
#include <cstdint>

#include "mainpart/main_part.h"

namespace mainpart {

constexpr int kDotSlots = 12000;
constexpr int kDotsPerFrame = 20;

struct Dot {
  int16_t r = 0;  // horizontal radius, -159 ... 159
  int16_t p = 0;  // row offset y * 320, y -99 ... 99
};

// Dot number k of the endless sequence.
Dot makeDot(const runtime::CosTable& cos, uint32_t k);
// Where a dot turned to angle theta lands on the chained screen (its mirror
// is at 63999 minus this).
uint16_t dotOffset(const runtime::CosTable& cos, Dot dot, uint16_t theta);

// The counter's digits: 9 rows of 8 pixels, bit 7 leftmost.
extern const std::array<std::array<uint8_t, 9>, 10> kDotDigits;
// The dots' 256 colours (four quarters that brighten over eight hits).
std::array<uint8_t, 768> dotsPalette();

// The dots' state between frames; the tables live in the part's memory.
struct DotsState {
  uint8_t* dots = nullptr;       // kDotSlots x (r, p), 16-bit each
  uint8_t* positions = nullptr;  // kDotSlots x u32, where each slot was drawn
  uint8_t* hits = nullptr;       // 64000 bytes, mirrored on the screen
  uint32_t active = 0;           // dots on screen
  uint32_t next = 10;            // the number of the next dot to make
  uint16_t baseAngle = 0;
  uint32_t framesPassed = 0;  // frames the last wait reported
};

// A frame's drawing: move every active dot that changed place, enter new
// ones, draw the counter. The screen outside the counter's corner (rows
// 191-199 from column 272) must hold the hit buffer, as it does from both
// being cleared: the frame's changed range goes out from the buffer.
void drawDotsFrame(runtime::Runtime& rt, DotsState& s);
// After the frame's wait: replace 20 dots for each frame that passed and turn
// the base angle.
void advanceDots(runtime::Runtime& rt, DotsState& s);

// The effect (after slot 2's picture load).
void dotsEffect(MainPart& part);

}  // namespace mainpart
