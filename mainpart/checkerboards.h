// Slot 6, the checkerboards: a black-and-green board, drawn one bit a pixel
// into plane 3 of the 16-colour planar mode (rows four scan lines high),
// turns, zooms and bends; planes 0-2 show it as it was 128 frames earlier,
// upside down, refreshed in turn every third frame. Runs until mark 9.
#pragma once

#include <array>
#include <cstdint>

#include "mainpart/main_part.h"
#include "runtime/cos_table.h"

namespace mainpart {

constexpr int kBoardWidth = 320;
constexpr int kBoardRows = 100;
constexpr uint32_t kBoardRowBytes = 40;
constexpr uint32_t kBoardBytes = kBoardRowBytes * kBoardRows;  // 4000
constexpr int kBoardHistory = 128;
constexpr int kBoardTableRows = 200;  // table rows y = -100 ... 99
constexpr uint8_t kBoardEndMark = 9;
constexpr uint8_t kBoardJumpMark = 0x0A;
constexpr uint16_t kBoardJumpTarget = 0x2131;

// The angles a0 ... a7 (16-bit turn fractions kept in 32 bits), the frames
// since the start and the frames drawn.
struct BoardMotion {
  std::array<int32_t, 8> a{0, 0, 0x4000, 0, 0, 0x4000, 0, 0};
  uint32_t time = 0;
  uint32_t frames = 0;
};

// One frame's board: the steps per pixel, their change per table row and
// the start of every table row, just left of column 0.
struct BoardFrame {
  int32_t du = 0, dv = 0, bu = 0, bv = 0, ou = 0, ov = 0;
  std::array<int32_t, kBoardTableRows> u{}, v{};
};

// DAC entries 0-15 (RGB, 6-bit): plane 3 green, the echo planes dark brown
// to pale yellow with the number of them set.
std::array<uint8_t, 48> boardPalette();

// The frame's values and row table at motion.time, then the angles moved on
// by n frames.
BoardFrame boardFrame(const runtime::CosTable& cos, BoardMotion& motion, uint32_t n);

// The board as 100 rows of 40 bytes, the leftmost pixel in bit 7.
void drawBoard(const BoardFrame& f, uint8_t* image);

void checkerboards(MainPart& part);

}  // namespace mainpart
