// Where the music marks of the three modules fall, and how each module's
// orders are cut so that they fall there. The composer writes the marks
// (effect 8xx on the control channel) and the pattern breaks from this
// table; the player tests play the modules and compare the tick of every
// mark with it.
//
// Time: every module runs at 125 BPM, speed 6 throughout, so a row is 6 ticks
// (0.12 s) and ticks run at 50 a second; a display frame is 50 / 70.086 =
// 0.7134 ticks. The song is one linear stream of rows: order k plays rows
// [start, end) of its pattern, then a pattern break enters the next order at
// that order's start row. Tick t of the stream is 6 x (rows played before).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr int kTicksPerRow = 6;
constexpr int kRowsPerBar = 16;
constexpr int kTicksPerBar = kTicksPerRow * kRowsPerBar;

// Rows [start, end) of an order's pattern are played.
struct OrderSpan {
  int start = 0;
  int end = 64;
};

struct MusicMark {
  int mark = 0;   // 0 ... 22
  int order = 0;  // order and row that carry the 8xx effect
  int row = 0;
  int32_t tick = 0;  // ticks after command 3 at which that row starts
  const char* why = "";
};

// A jump target as the show programs request it: song position OO * 64 + RR.
struct JumpTarget {
  uint16_t target = 0;  // 0xOORR
  int afterMark = 0;    // the target lies after this mark ...
  int beforeMark = 0;   // ... and before this one
};

struct ModuleTimeline {
  std::string member;  // archive member name
  std::vector<OrderSpan> orders;
  std::vector<MusicMark> marks;
  std::vector<JumpTarget> targets;
  int32_t minimumTicks = 0;  // the module must play at least this long
};

const ModuleTimeline& introTimeline();
const ModuleTimeline& mainTimeline();
const ModuleTimeline& creditsTimeline();

// Tick at which (order, row) starts in the linear stream of `timeline`, or
// -1 when that row is not played by the orders' spans.
int32_t tickOfPosition(const ModuleTimeline& timeline, int order, int row);
// Total ticks of the stream (all spans).
int32_t streamTicks(const ModuleTimeline& timeline);
// Stream row of the first row of order k.
int streamRowOfOrder(const ModuleTimeline& timeline, int order);

}  // namespace content
