#include "content/music_timeline.h"

namespace content {
namespace {

std::vector<OrderSpan> repeatSpan(int count, OrderSpan span) {
  return std::vector<OrderSpan>(size_t(count), span);
}

void append(std::vector<OrderSpan>& to, const std::vector<OrderSpan>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Intro (NDTIT2.MOD). Command 3 starts the module with the title water.
//   water: 25 ticks of restartTicks, then 654 steps of 4 frames (110 + 544,
//          2616 frames) and 3 frames of end picture: 25 + 2619 x 0.7134 = 1894.
//   zoom:  362 frames = 258 ticks, natural end at tick 2152.
//   warp:  set-up 1 frame, waits for mark 5, then 1400 frames = 999 ticks.
// Orders 0-4 are four bars each (1920 ticks); order 5 plays two and a half
// bars (a drum break while the zoom runs away) and breaks into order 6 at
// row 32, so that target 0x0621 (order 6, row 33) sits between mark 4 and
// mark 5 and mark 5 comes 20 ticks after the zoom's natural end.
ModuleTimeline makeIntro() {
  ModuleTimeline t;
  t.member = "NDTIT2.MOD";
  t.orders = repeatSpan(5, {0, 64});
  t.orders.push_back({0, 40});
  t.orders.push_back({32, 64});
  append(t.orders, repeatSpan(2, {0, 64}));
  t.orders.push_back({0, 16});
  t.marks = {
      {4, 5, 24, 2064,
       "zoom frame 238 of 362: before its natural end (tick 2152), so a run "
       "without keys never jumps"},
      {5, 6, 34, 2172,
       "the warp starts: 20 ticks (0.4 s) after the zoom ends, on the second row "
       "of the new section (the break lands on row 32)"},
      {3, 9, 12, 3192,
       "warp started at 2172 + 1 frame, runs 1400 frames (999 ticks) to 3172; "
       "the final chord rings from 3120 and the intro ends 20 ticks after the "
       "logo picture appears"},
  };
  t.targets = {{0x0621, 4, 5}};
  t.minimumTicks = 3192;
  return t;
}

// Main part (MAIN2.MOD). Command 3 in the screen melt, t = 0.
//   melt:   25 ticks + 221 frames (158 ticks)             -> 183
//   title:  310 frames (1 + 1 + 83 + 83 + 1 + 40 + 100 + 1) -> 404
//   dots:   at least 700 frames (499 ticks) -> mark 0 no earlier than 903
//   shatter: 245 frames (175 ticks) after the dots        -> ~1100
//   landscape: 65 frames of opening fade, flight from ~1146; mark 6 at path
//          time ~4120 frames, fade of 128 frames (91 ticks) ends at path time
//          ~4250 < 4366                                    -> ends ~4171
//   cube:   910 frames (649 ticks)                         -> ~4820
//   checkerboards: until mark 9, at least 800 frames (571 ticks)
//   plasma: 64 frames fade-in + at least 600 frames, then mark 0Ch, 64 frames
//          to white (46 ticks); star 210 frames (150 ticks)
//   rubber: 2800 frames (1998 ticks), the dancer from frame 1610 (1149 ticks)
//   planet: at least 700 frames (500 ticks) until mark 12h
//   morph set-up: scroll-in of 86 frames (61 ticks) and loads, then the waves'
//          set-up waits for mark 0Fh
//   waves:  110 + 3 + 61 + 466 frames + 64 white frames = 704 frames (502 ticks)
//   morph:  190 + 7 x 260 = 2010 frames (1434 ticks) plus its fade set-up,
//          then marks 15h and 16h.
// Most orders are one or two bars; the orders that carry a jump target are
// entered at row 32 (48 for order 54) so that the targets of the show fall
// inside played rows right behind the marks they belong to.
ModuleTimeline makeMain() {
  ModuleTimeline t;
  t.member = "MAIN2.MOD";
  t.orders = repeatSpan(8, {0, 16});          // 0-7: melt, title, dots
  t.orders.push_back({32, 64});               // 8: dots end, marks 0-2
  append(t.orders, repeatSpan(16, {0, 32}));  // 9-24: shatter, landscape
  t.orders.push_back({32, 64});               // 25: marks 6-8
  append(t.orders, repeatSpan(6, {0, 32}));   // 26-31: cube, checkerboards
  t.orders.push_back({0, 16});                // 32
  t.orders.push_back({32, 64});               // 33: marks 9, 0Ah, 0Bh
  append(t.orders, repeatSpan(3, {0, 16}));   // 34-36: plasma
  t.orders.push_back({32, 64});               // 37: marks 0Ch, 0Dh
  append(t.orders, repeatSpan(12, {0, 32}));  // 38-49: star, rubber figures
  append(t.orders, repeatSpan(4, {0, 16}));   // 50-53: planet
  t.orders.push_back({48, 64});               // 54: marks 12h, 13h
  append(t.orders, repeatSpan(5, {0, 64}));   // 55-59: interlude, waves, morph
  t.orders.push_back({0, 48});                // 60: the close, marks 15h, 16h
  t.marks = {
      {0, 8, 58, 924,
       "dots end: they start at ~404, so they run 729 frames (>= 700, the "
       "counter reached 24000 at 600)"},
      {1, 8, 59, 930, "just after mark 0: nothing waits for it in a run without keys"},
      {2, 8, 61, 942,
       "the shatter begins: after Space in the dots the music jumps to 0x083C and "
       "the shatter starts here"},
      {6, 25, 40, 4080,
       "landscape fade: flight from ~1146, mark 6 at path time ~4112 frames, the "
       "128-frame fade ends at ~4240 < 4366"},
      {7, 25, 44, 4104, "after mark 6, before the landscape's normal end"},
      {8, 25, 62, 4212, "the cube: 41 ticks after the landscape's normal end at ~4171"},
      {9, 33, 40, 5520,
       "checkerboards end: cube done at ~4820, so they run ~980 frames (>= 800, "
       "waves at full strength from 700)"},
      {0x0A, 33, 44, 5544, "after mark 9"},
      {0x0B, 33, 50, 5580, "the plasma, after a skipped checkerboard"},
      {0x0C, 37, 56, 6096,
       "plasma to white: started ~5525, fade-in 46 ticks, then ~735 frames of "
       "plasma (>= 600)"},
      {0x0D, 37, 60, 6120, "after mark 0Ch"},
      {0x0E, 38, 2, 6156,
       "the star: the plasma's 64-frame fade to white ends at ~6142; target 0x2540 "
       "(order 38, row 0) comes first"},
      {0x12, 54, 56, 8880,
       "planet end: star to ~6300, rubber figures 1998 ticks to ~8298, planet "
       "~816 frames (>= 700)"},
      {0x13, 54, 60, 8904, "after mark 12h"},
      {0x14, 55, 2, 8940, "the morph set-up: right behind target 0x3640 (order 55, row 0)"},
      {0x0F, 55, 20, 9048,
       "waves start: the interlude picture is in after the set-up's 86-frame "
       "scroll-in (~9010), shown for a short moment"},
      {0x15, 60, 32, 11040,
       "the final chord: waves to ~9550, morph 2010 frames + fade-in set-up to "
       "~11000"},
      {0x16, 60, 40, 11088, "the main part returns while the final chord rings"},
  };
  t.targets = {{0x083C, 1, 2},
               {0x193C, 7, 8},
               {0x2131, 0x0A, 0x0B},
               {0x2540, 0x0D, 0x0E},
               {0x3640, 0x13, 0x14}};
  t.minimumTicks = 11088;
  return t;
}

// Credits (SKMOTION.MOD). Commands 0 and 3, then the tick-driven script to
// tick 13394 and 32 frames (23 ticks) of fade: 140 bars of four-bar orders,
// 13440 ticks. The final chord falls at bar 139 (tick 13344), a second before
// the script's last entry, and rings on under the fade.
ModuleTimeline makeCredits() {
  ModuleTimeline t;
  t.member = "SKMOTION.MOD";
  t.orders = repeatSpan(35, {0, 64});
  t.minimumTicks = 13394 + 23;
  return t;
}

}  // namespace

const ModuleTimeline& introTimeline() {
  static const ModuleTimeline t = makeIntro();
  return t;
}
const ModuleTimeline& mainTimeline() {
  static const ModuleTimeline t = makeMain();
  return t;
}
const ModuleTimeline& creditsTimeline() {
  static const ModuleTimeline t = makeCredits();
  return t;
}

int streamRowOfOrder(const ModuleTimeline& timeline, int order) {
  int rows = 0;
  for (int k = 0; k < order && k < int(timeline.orders.size()); ++k)
    rows += timeline.orders[size_t(k)].end - timeline.orders[size_t(k)].start;
  return rows;
}

int32_t tickOfPosition(const ModuleTimeline& timeline, int order, int row) {
  if (order < 0 || order >= int(timeline.orders.size())) return -1;
  const OrderSpan& span = timeline.orders[size_t(order)];
  if (row < span.start || row >= span.end) return -1;
  return int32_t(streamRowOfOrder(timeline, order) + row - span.start) * kTicksPerRow;
}

int32_t streamTicks(const ModuleTimeline& timeline) {
  return int32_t(streamRowOfOrder(timeline, int(timeline.orders.size()))) * kTicksPerRow;
}

}  // namespace content
