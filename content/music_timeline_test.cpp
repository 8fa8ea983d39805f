/*
 * Checks the three module timelines in three ways: against their own order spans, against the
 * marks and jumps the show asks for, and against the running time the effects need. The helpers
 * turn a packed jump target into a row position, look a mark up by number, and convert between
 * music ticks and video frames. The tests only read the timelines, so they do not depend on the
 * order in which they run. Ticks are the common unit, and durations given in frames are scaled by
 * kTicksPerFrame before they are compared.
 */
#include "content/music_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace content {
namespace {

// 50 ticks a second over the VGA frame rate: 25175000 / 359200 is about 70.09 frames a second, so
// a frame lasts about 0.7134 ticks.
constexpr double kTicksPerFrame = 50.0 / (25175000.0 / (800.0 * 449.0));

// The high byte is the order and the low byte the row, both plain binary. 0x0621 is order 6, row
// 33, so 6 * 64 + 33 = 417.
int position(uint16_t target) { return (target >> 8) * 64 + (target & 0xFF); }

// ADD_FAILURE does not stop the test, so the function still needs something to return; the static
// object keeps that reference valid for the caller.
const MusicMark& mark(const ModuleTimeline& t, int k) {
  for (const MusicMark& m : t.marks)
    if (m.mark == k) return m;
  ADD_FAILURE() << t.member << " has no mark " << k;
  static MusicMark none;
  return none;
}

// The table is consistent: each mark's tick is the tick of its row in the
// orders' spans, marks are unique, every target is a played row between
// the marks it belongs to.
TEST(MusicTimeline, MarksAndTargetsAgreeWithTheOrders) {
  for (const ModuleTimeline* t : {&introTimeline(), &mainTimeline(), &creditsTimeline()}) {
    std::map<int, int> count;
    for (const MusicMark& m : t->marks) {
      EXPECT_EQ(tickOfPosition(*t, m.order, m.row), m.tick) << t->member << " mark " << m.mark;
      // 22 is 0x16, the highest mark in the main part's list below.
      EXPECT_LE(m.mark, 22);
      // A new map entry starts at 0, so the first sighting counts to 1 and a repeat to 2, which
      // fails.
      EXPECT_EQ(++count[m.mark], 1) << t->member << " mark " << m.mark << " twice";
    }
    for (const OrderSpan& s : t->orders) {
      EXPECT_GE(s.start, 0);
      EXPECT_LT(s.start, s.end);
      // The end is exclusive, so 64 means the span runs through row 63.
      EXPECT_LE(s.end, 64);
    }
    EXPECT_LE(t->orders.size(), 64u);
    EXPECT_GE(streamTicks(*t), t->minimumTicks) << t->member;
    for (const JumpTarget& j : t->targets) {
      int p = position(j.target);
      int32_t tick = tickOfPosition(*t, p / 64, p % 64);
      // A negative tick stands for a row that no span plays. ASSERT leaves the whole test here,
      // since the comparisons below would mean nothing.
      ASSERT_GE(tick, 0) << std::hex << j.target << " is not a played row";
      const MusicMark& after = mark(*t, j.afterMark);
      const MusicMark& before = mark(*t, j.beforeMark);
      // Strictly between the two marks, first by position and then by tick; landing on either
      // mark's own row fails.
      EXPECT_LT(after.order * 64 + after.row, p) << std::hex << j.target;
      EXPECT_LT(p, before.order * 64 + before.row) << std::hex << j.target;
      EXPECT_LT(after.tick, tick);
      EXPECT_LT(tick, before.tick);
    }
  }
}

// The marks the programs wait for and the targets they request, exactly:
// a table that loses one leaves an effect waiting or a jump going nowhere.
TEST(MusicTimeline, HoldsEveryMarkAndTargetTheShowUses) {
  struct Case {
    const ModuleTimeline* timeline;
    std::vector<int> marks;
    std::vector<JumpTarget> targets;
  };
  const Case cases[] = {
      {&introTimeline(), {3, 4, 5}, {{0x0621, 4, 5}}},
      {&mainTimeline(),
       {0, 1, 2, 6, 7, 8, 9, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x12, 0x13, 0x14, 0x15, 0x16},
       {{0x083C, 1, 2},
        {0x193C, 7, 8},
        {0x2131, 0x0A, 0x0B},
        {0x2540, 0x0D, 0x0E},
        {0x3640, 0x13, 0x14}}},
  };
  for (const Case& c : cases) {
    std::vector<int> marks;
    for (const MusicMark& m : c.timeline->marks) marks.push_back(m.mark);
    // binary_search needs sorted input, and the table is in playing order, not mark order. Surplus
    // marks in the timeline pass; only a missing one fails.
    std::sort(marks.begin(), marks.end());
    for (int k : c.marks)
      EXPECT_TRUE(std::binary_search(marks.begin(), marks.end(), k))
          << c.timeline->member << " lacks mark " << k;
    // ASSERT, because the loop below indexes both lists with the same i. Targets must also come in
    // the same order.
    ASSERT_EQ(c.timeline->targets.size(), c.targets.size()) << c.timeline->member;
    for (size_t i = 0; i < c.targets.size(); ++i) {
      EXPECT_EQ(c.timeline->targets[i].target, c.targets[i].target) << c.timeline->member;
      EXPECT_EQ(c.timeline->targets[i].afterMark, c.targets[i].afterMark) << c.timeline->member;
      EXPECT_EQ(c.timeline->targets[i].beforeMark, c.targets[i].beforeMark) << c.timeline->member;
    }
  }
  // The marks of a module are in the order they play.
  for (const ModuleTimeline* t : {&introTimeline(), &mainTimeline()})
    for (size_t i = 1; i < t->marks.size(); ++i)
      EXPECT_LT(t->marks[i - 1].tick, t->marks[i].tick)
          << t->member << " mark " << t->marks[i].mark;
}

// The inverse scaling: 100 ticks are about 140.2 frames.
double frames(int32_t ticks) { return ticks / kTicksPerFrame; }

// The durations the show needs, from the effects' frame counts.
TEST(MusicTimeline, EffectsGetTheTimeTheyNeed) {
  const ModuleTimeline& intro = introTimeline();
  // Water: 25 ticks, 654 steps of 4 frames and 3 more; zoom 362 frames.
  double zoomEnd = 25 + (654 * 4 + 3 + 362) * kTicksPerFrame;
  EXPECT_LE(mark(intro, 4).tick, zoomEnd) << "mark 4 no later than the zoom's end";
  EXPECT_GT(mark(intro, 5).tick, zoomEnd) << "the warp waits for mark 5 after the zoom";
  EXPECT_LT(mark(intro, 5).tick - zoomEnd, 50) << "and not for long";
  double warpEnd = mark(intro, 5).tick + 1401 * kTicksPerFrame;
  // Mark 3 plays after mark 5 despite its lower number. The warp's 1401 frames are about 999.5
  // ticks, so mark 3 must follow mark 5 by 1000 to 1049 ticks.
  EXPECT_GT(mark(intro, 3).tick, warpEnd);
  EXPECT_LT(mark(intro, 3).tick - warpEnd, 50);

  const ModuleTimeline& main = mainTimeline();
  // 531 frames are about 378.8 ticks, so the title ends near tick 403.8. The cast below cuts that
  // to 403, and 700 more frames put mark 0 at tick 903 or later.
  double titleEnd = 25 + 221 * kTicksPerFrame + 310 * kTicksPerFrame;
  EXPECT_GE(frames(mark(main, 0).tick) - frames(int32_t(titleEnd)), 700) << "dots";
  double flightStart = mark(main, 0).tick + (245 + 65) * kTicksPerFrame;
  double pathAtMark6 = frames(mark(main, 6).tick) - frames(int32_t(flightStart));
  // Mark 6 starts a fade of 128 frames, so it must come less than 4238 frames into the flight.
  EXPECT_LT(pathAtMark6 + 128, 4366) << "the landscape's fade ends inside the path";
  double cubeEnd = mark(main, 6).tick + (128 + 910) * kTicksPerFrame;
  EXPECT_GE(frames(mark(main, 9).tick) - frames(int32_t(cubeEnd)), 800) << "checkerboards";
  EXPECT_GE(frames(mark(main, 0x0C).tick - mark(main, 9).tick) - 64, 600) << "plasma";
  double rubberEnd = mark(main, 0x0C).tick + (64 + 210 + 2800) * kTicksPerFrame;
  EXPECT_GE(frames(mark(main, 0x12).tick) - frames(int32_t(rubberEnd)), 700) << "planet";
  // Mark 14h plays before mark 0Fh. More than 86 and fewer than 250 frames means a gap of 62 to
  // 178 ticks.
  int32_t setUpWait = mark(main, 0x0F).tick - mark(main, 0x14).tick;
  EXPECT_GT(frames(setUpWait), 86) << "the interlude picture is in before the waves";
  EXPECT_LT(frames(setUpWait), 250) << "and the wait is short";
  // 704 + 190 + 1820 = 2714 frames, about 1936.2 ticks after mark 0Fh; mark 16h may trail that by
  // less than 150 ticks.
  double morphEnd = mark(main, 0x0F).tick + (704 + 190 + 7 * 260) * kTicksPerFrame;
  EXPECT_GE(mark(main, 0x16).tick, morphEnd) << "the morph's last period ends before 16h";
  EXPECT_LT(mark(main, 0x16).tick - morphEnd, 150);

  EXPECT_GE(streamTicks(creditsTimeline()), 13394 + 23) << "credits script and fade";
}

}  // namespace
}  // namespace content
