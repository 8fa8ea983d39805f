/*
 * Fixes the course of the credits as two constant tables of plain function pointers, one driving
 * the liquid and one the text terminal. The small wrappers adapt the effects to the one signature
 * the tables hold, and whatever changes during the run is reached through the Credits object they
 * are given.
 */
#include "credits/script.h"

#include "credits/credits.h"

namespace credits {
namespace {

void nothing(Credits&) {}

// The arguments are template parameters because a table entry is a bare function pointer and has
// nowhere to keep them.
template <int n, int base>
void drop(Credits& c) {
  randomDrop(c.liquid, n, base);
}

template <int k, int level>
void bitmap(Credits& c) {
  stampBitmap(c.liquid, k, int16_t(level));
}

// Two routines in order.
template <Routine a, Routine b>
void both(Credits& c) {
  a(c);
  b(c);
}

void sinking(Credits& c) { stampBitmap(c.liquid, 2, sinkingLevel(int32_t(c.tick))); }
void dent(Credits& c) { wanderingDent(c.liquid, int32_t(c.tick)); }
void bump(Credits& c) { circlingBump(c.liquid); }
void circles(Credits& c) { twoCircles(c.liquid); }

constexpr Routine kSmall = drop<16, 4>;
constexpr Routine kMedium = drop<32, 16>;
constexpr Routine kLarge = drop<64, 64>;

void reset(Credits& c) {
  // The terminal functions take a non-const reference, so the screen needs a name here.
  TerminalScreen s = c.screen();
  resetTerminal(s);
}
void start(Credits& c) {
  TerminalScreen s = c.screen();
  startTyping(s, c.tick);
}
// The terminal reads the counter itself: the player may have ticked since
// the pass began.
void type(Credits& c) {
  TerminalScreen s = c.screen();
  typeStep(s, c.player.playerTicks());
}

}  // namespace

void endCredits(Credits& c) {
  c.ending = true;
  c.player.setMusicVolume(0);
}

// Limits are inclusive and rise from entry to entry: tick 398 still belongs to the first, 399 to
// the second. Shift 3 goes with the bitmaps pressed at level 256, shift 4 with everything else.
// The final 0 belongs to the closing entry.
const ScriptEntry kScript[kScriptEntries] = {
    {4, kSmall, 398},
    {4, bitmap<0, 192>, 782},
    {4, dent, 1550},
    {4, bitmap<1, 128>, 1742},
    {4, bitmap<1, -80>, 1934},
    {4, bitmap<2, 128>, 2040},
    {4, sinking, 2250},
    {4, kMedium, 2318},
    {4, bitmap<3, 128>, 2510},
    {4, bump, 2702},
    {3, both<kSmall, bitmap<4, 256>>, 2894},
    {3, both<kSmall, bitmap<5, 256>>, 3086},
    {4, both<kSmall, bitmap<6, 192>>, 3278},
    {4, both<kSmall, bitmap<7, 192>>, 3470},
    {3, both<kSmall, bitmap<8, 256>>, 3662},
    {4, both<kSmall, bitmap<9, 128>>, 3854},
    {4, both<kSmall, bitmap<10, 192>>, 4046},
    {3, both<kSmall, bitmap<11, 256>>, 4238},
    {4, both<bump, bitmap<12, 128>>, 4430},
    {4, both<bump, bitmap<13, 192>>, 4622},
    {3, both<bump, bitmap<14, 256>>, 4814},
    {4, both<bump, bitmap<15, 192>>, 5006},
    {4, both<bump, bitmap<16, 192>>, 5198},
    {3, both<bump, bitmap<17, 256>>, 5390},
    {4, both<kSmall, bitmap<18, 128>>, 5582},
    {4, both<kSmall, bitmap<19, 192>>, 5774},
    {3, both<kSmall, bitmap<20, 256>>, 5966},
    {4, both<kSmall, bitmap<21, 128>>, 6158},
    {4, both<kSmall, bitmap<22, 192>>, 6350},
    {3, both<kSmall, bitmap<23, 256>>, 6542},
    {4, both<kSmall, bitmap<24, 128>>, 6734},
    {4, both<kSmall, bitmap<25, 192>>, 6926},
    {3, bitmap<26, 256>, 7310},
    {4, bump, 7694},
    {4, kLarge, 8078},
    {4, circles, 9998},
    {4, kLarge, 10382},
    {4, circles, 11534},
    {4, kLarge, 11918},
    {4, circles, 13070},
    {4, kMedium, 13394},
    {4, endCredits, 0},
};

// Reset has to come before start: starting sets only the two typing times, while the reset blanks
// the text and homes the cursor.
const PhaseEntry kPhaseTable[kPhases] = {
    {nothing, nothing, nothing, 120},
    {reset, nothing, nothing, 150},
    {start, type, nothing, 90000},
    {nothing, nothing, nothing, 0},
};

}  // namespace credits
