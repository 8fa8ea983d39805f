#include "credits/liquid.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "credits/credits_fixture_testing.h"
#include "credits/stored_data.h"
#include "credits/terminal.h"

namespace credits {
namespace {

class LiquidTest : public testing::CreditsFixture {
 protected:
  LiquidTest() {
    resetLiquid(liquid);
    fillBackground(liquid);
    machine().writeBlock(0xA0000, liquid.background.data(), uint32_t(liquid.background.size()));
  }
  int16_t& height(int row, int cell) { return liquid.newest()[row * kFieldCells + cell]; }
  int topRow(int column) { return (liquid.tops[size_t(column)] - 2 * column) / 320; }
  Liquid liquid;
};

TEST_F(LiquidTest, FlatLiquidContinuesTheSkyBands) {
  renderLiquid(machine(), liquid);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, y), y + 1) << x << "," << y;
  for (int j = 0; j < kFieldRows; ++j) EXPECT_EQ(liquid.tops[size_t(j)], 114 * 320 + 2 * j);
}

TEST_F(LiquidTest, AHighFrontCellHidesTheCellsBehindIt) {
  height(7, 0) = 100;
  renderLiquid(machine(), liquid);
  for (int y = 187; y < 200; ++y) {
    EXPECT_EQ(pixel(14, y), 200) << y;
    EXPECT_EQ(pixel(15, y), 200) << y;
  }
  // Cells 13..84 paint one row each, in their own colours.
  for (int y = 115; y < 187; ++y) EXPECT_EQ(pixel(14, y), y + 1) << y;
  EXPECT_EQ(topRow(7), 114);
  EXPECT_EQ(pixel(16, 190), 191);  // the next column is flat
}

TEST_F(LiquidTest, TheSkyReturnsWhereTheLiquidSank) {
  renderLiquid(machine(), liquid);
  // A letter drawn into the sky behind a column the liquid then covers.
  liquid.background[50 * 320 + 20] = 222;
  for (int k = 0; k < kFieldCells; ++k) height(10, k) = 600;
  renderLiquid(machine(), liquid);
  EXPECT_LT(topRow(10), 50);
  EXPECT_GE(pixel(20, 60), 116);  // liquid colours, not the sky's
  EXPECT_GE(pixel(21, 50), 116);
  // A dent deeper than the flat surface: the liquid sinks below row 114.
  for (int k = 0; k < kFieldCells; ++k) height(10, k) = -300;
  renderLiquid(machine(), liquid);
  int top = topRow(10);
  EXPECT_GT(top, 114);
  EXPECT_EQ(pixel(20, 50), 222);
  for (int y = 0; y <= top; ++y)
    if (y != 50) {
      ASSERT_EQ(pixel(20, y), y + 1) << y;
    }
  for (int y = 0; y <= top; ++y) ASSERT_EQ(pixel(21, y), y + 1) << y;
}

TEST_F(LiquidTest, TallLiquidStopsAtTheTopRow) {
  for (int k = 0; k < kFieldCells; ++k) height(3, k) = 30000;
  renderLiquid(machine(), liquid);
  EXPECT_EQ(pixel(6, 0), 200);
  EXPECT_LT(liquid.tops[3], 0);
  for (int k = 0; k < kFieldCells; ++k) height(3, k) = 0;
  renderLiquid(machine(), liquid);
  for (int y = 0; y < 200; ++y) ASSERT_EQ(pixel(6, y), y + 1) << y;
}

TEST_F(LiquidTest, FillBlockStopsBeforeTheLastInteriorRowAndCell) {
  fillBlock(liquid, 156, 80, 10, 77);
  for (int r = 150; r < kFieldRows; ++r)
    for (int k = 75; k < kFieldCells; ++k) {
      bool inside = (r == 156 || r == 157) && k >= 80 && k <= 82;
      ASSERT_EQ(height(r, k), inside ? 77 : 0) << r << "," << k;
    }
}

TEST_F(LiquidTest, StepFollowsTheRippleEquation) {
  height(5, 5) = 64;
  height(0, 9) = 50;    // an edge cell: never computed
  height(20, 20) = -1;  // negative sums shift arithmetically
  height(20, 22) = -2;
  int16_t* older = liquid.older();
  older[30 * kFieldCells + 30] = 10;
  liquidStep(liquid, 4);
  liquid.parity = 1 - liquid.parity;
  EXPECT_EQ(height(4, 5), 30);  // 64 >> 1 = 32, minus 32 >> 4
  EXPECT_EQ(height(5, 4), 30);
  EXPECT_EQ(height(5, 5), 0);
  EXPECT_EQ(height(0, 9), 0);   // the older field's edge, untouched
  EXPECT_EQ(height(1, 9), 24);  // 25 - 25 >> 4
  // s = -3: (-3 >> 1) = -2; -2 - (-2 >> 4) = -2 + 1 = -1.
  EXPECT_EQ(height(20, 21), -1);
  // v = 0 - 10 = -10; -10 - (-10 >> 3) = -10 + 2 = -8.
  liquid.parity = 1 - liquid.parity;
  liquid.older()[30 * kFieldCells + 30] = 10;
  for (int r = 29; r <= 31; ++r)
    for (int k = 29; k <= 31; ++k) liquid.newest()[r * kFieldCells + k] = 0;
  liquidStep(liquid, 3);
  EXPECT_EQ(liquid.older()[30 * kFieldCells + 30], -8);
}

TEST_F(LiquidTest, RandomDropsAreTheSameEveryRun) {
  // The generator from state 0: state := state x 08088405h + 1.
  uint32_t state = 0;
  auto next = [&](uint32_t n) {
    state = state * 0x08088405u + 1u;
    return (state >> 16) % n;
  };
  int row = int(next(154)) + 3, cell = int(next(79)) + 3, size = int(next(10)) + 1;
  int level = int(next(16)) + 4;
  randomDrop(liquid, 16, 4);
  EXPECT_EQ(height(row, cell), level);
  EXPECT_EQ(height(row + size - 1, std::min(cell + size - 1, 82)), level);
  Liquid again;
  resetLiquid(again);
  randomDrop(again, 16, 4);
  for (int i = 0; i < 200; ++i) {
    randomDrop(liquid, 64, 64);
    randomDrop(again, 64, 64);
  }
  EXPECT_EQ(liquid.fields, again.fields);
  EXPECT_EQ(liquid.randomState, again.randomState);
}

TEST_F(LiquidTest, SinkingLevelRunsFrom128ToMinus256) {
  struct Case {
    int32_t tick;
    int16_t level;
  };
  for (Case c :
       {Case{2040, 128}, Case{2041, 127}, Case{2145, -64}, Case{2250, -256}, Case{2039, 129}})
    EXPECT_EQ(sinkingLevel(c.tick), c.level) << c.tick;
}

TEST_F(LiquidTest, MovingMarksShareTheirCounters) {
  circlingBump(liquid);  // a = 0: row 80, cell 72
  EXPECT_EQ(height(80, 72), 128);
  EXPECT_EQ(height(82, 74), 128);
  EXPECT_EQ(liquid.circleCount, 1);
  twoCircles(liquid);  // the bump at count 1, then the dent at count 0
  EXPECT_EQ(liquid.circleCount, 2);
  EXPECT_EQ(liquid.counterCount, 1);
  EXPECT_EQ(height(80, 74), -128);  // dent: row 80, cell 42 + 32
  wanderingDent(liquid, 790);       // a = 0: row 80, cell 74
  EXPECT_EQ(height(80, 74), -128);
}

TEST_F(LiquidTest, StampPressesEverySetBitAndIgnoresUnknownBitmaps) {
  std::vector<uint8_t> bits(2 * 1700, 0);
  bits[1700 + 0] = 0x01;     // bitmap 1, cell (0, 0)
  bits[1700 + 1699] = 0x80;  // bitmap 1, bit 13599: row 159, cell 84
  liquid.wordBitmaps = bits.data();
  liquid.wordCount = 2;
  stampBitmap(liquid, 1, -80);
  EXPECT_EQ(height(0, 0), -80);
  EXPECT_EQ(height(159, 84), -80);
  EXPECT_EQ(height(0, 1), 0);
  stampBitmap(liquid, 2, 99);  // beyond the stored bitmaps: nothing
  stampBitmap(liquid, -1, 99);
  EXPECT_EQ(height(0, 0), -80);
}

}  // namespace
}  // namespace credits

namespace credits {
namespace {

// The drawing as the liquid renderer once wrote it: byte by byte, column by
// column, straight to the screen.
void renderLiquidByBytes(pc::Machine& machine, Liquid& liquid) {
  const int16_t* field = liquid.newest();
  for (int j = 0; j < kFieldRows; ++j) {
    const int16_t* h = field + j * kFieldCells;
    int32_t pos = 63680 + 2 * j;
    int32_t horizon = 7;
    int colour = 200;
    for (int k = 0; k < kFieldCells; ++k, --colour) {
      horizon -= 8;
      int32_t d = h[k] - horizon;
      if (d <= 0) continue;
      horizon = h[k] | 7;
      for (; d > 0 && pos >= 0; d -= 8, pos -= 320) {
        machine.write8(0xA0000 + uint32_t(pos), uint8_t(colour));
        machine.write8(0xA0000 + uint32_t(pos) + 1, uint8_t(colour));
      }
    }
    int32_t old = liquid.tops[size_t(j)];
    liquid.tops[size_t(j)] = pos;
    for (int32_t at = pos; at > old; at -= 320) {
      machine.write8(0xA0000 + uint32_t(at), skyColour(liquid, at));
      machine.write8(0xA0000 + uint32_t(at) + 1, skyColour(liquid, at + 1));
    }
  }
}

// Rows in runs from the liquid's own copy, painted again only when the
// heights moved, and sent again only when video memory changed: the screen
// and the tops are the byte-by-byte renderer's after every pass, through
// rising and sinking liquid, passes without a step, a liquid over the top
// row and somebody else drawing on the screen in between.
TEST(LiquidRows, EveryPassLeavesTheScreenTheByteRendererLeaves) {
  runtime::testing::MachineFixture rows, bytes;
  Liquid a, b;
  for (auto [m, l] : {std::pair{rows.machine.get(), &a}, {bytes.machine.get(), &b}}) {
    m->vga().setMode(0x13);
    resetLiquid(*l);
    fillBackground(*l);
    m->writeBlock(0xA0000, l->background.data(), uint32_t(l->background.size()));
  }
  for (int pass = 0; pass < 400; ++pass) {
    SCOPED_TRACE(pass);
    // A step two passes in three; high drops early, deep dents later.
    for (Liquid* l : {&a, &b}) {
      if (pass % 3 == 2) continue;
      liquidStep(*l, 3);
      l->parity = 1 - l->parity;
      if (pass < 150) randomDrop(*l, 64, 64);
      if (pass == 60) fillBlock(*l, 40, 10, 20, 2000);  // over the top row
      if (pass > 200) fillBlock(*l, 100, 5, 6, -400);
    }
    // Another writer: a sky pixel, and now and then one the liquid covers.
    for (auto* m : {rows.machine.get(), bytes.machine.get()}) {
      m->write8(0xA0000 + 5 * 320 + uint32_t(pass % 320), uint8_t(pass));
      if (pass % 17 == 0) m->write8(0xA0000 + 190 * 320 + 33, 0);
    }
    renderLiquid(*rows.machine, a);
    renderLiquidByBytes(*bytes.machine, b);
    ASSERT_EQ(a.tops, b.tops);
    for (uint32_t i = 0; i < 64000; ++i)
      ASSERT_EQ(rows.machine->read8(0xA0000 + i), bytes.machine->read8(0xA0000 + i))
          << "pixel " << i % 320 << "," << i / 320;
  }
}

// What else happens on the screen between two passes of the liquid. The
// renderer leaves out bytes video memory already holds only while nothing
// but itself and the terminal wrote there and the write path is a store.
enum class Between { Nothing, Letters, OtherWriter, MaskedWrites };

struct BetweenCase {
  const char* name;
  Between between;
};

void PrintTo(const BetweenCase& c, std::ostream* os) { *os << c.name; }

class LiquidRecord : public ::testing::TestWithParam<BetweenCase> {};

// Both machines go through the same passes; one with the renderer, one
// with the byte-by-byte drawing. The field rises over the letters' rows,
// sinks below them and ripples; passes without a step come in between.
TEST_P(LiquidRecord, TheScreenIsTheByteRenderersAfterEveryPass) {
  const Between between = GetParam().between;
  runtime::testing::MachineFixture rows, bytes;
  Liquid a, b;
  Terminal ta, tb;
  for (auto [m, l, t] : {std::tuple{rows.machine.get(), &a, &ta}, {bytes.machine.get(), &b, &tb}}) {
    m->vga().setMode(0x13);
    resetLiquid(*l);
    fillBackground(*l);
    m->writeBlock(0xA0000, l->background.data(), uint32_t(l->background.size()));
    t->font = storedFont();
  }
  for (int pass = 0; pass < 240; ++pass) {
    SCOPED_TRACE(pass);
    for (Liquid* l : {&a, &b}) {
      if (pass % 4 == 3) continue;
      liquidStep(*l, 4);
      l->parity = 1 - l->parity;
      if (pass < 120) randomDrop(*l, 64, 64);
      if (pass == 30) fillBlock(*l, 20, 0, 40, 900);  // over the letters' rows
      if (pass > 150) fillBlock(*l, 30, 0, 30, -500);
    }
    struct Side {
      pc::Machine* m;
      Liquid* l;
      Terminal* t;
    };
    for (Side s : {Side{rows.machine.get(), &a, &ta}, Side{bytes.machine.get(), &b, &tb}}) {
      TerminalScreen screen{*s.m, *s.l, *s.t};
      switch (between) {
        case Between::Nothing:
          break;
        case Between::Letters:
          // A letter, or a blank cell, in the row the liquid reaches.
          if (pass % 3 == 0)
            drawGlyph(screen, 8 + 18 * (pass / 3 % 17), 10 + 34 * (pass / 51 % 3),
                      uint8_t('A' + pass % 26), 201 + pass % 8);
          if (pass % 7 == 0) drawCell(screen, 8 + 18 * (pass % 17), 44, 0);
          break;
        case Between::OtherWriter:
          if (pass % 5 == 0) s.m->write8(0xA0000 + 150 * 320 + uint32_t(pass), uint8_t(pass));
          break;
        case Between::MaskedWrites:
          // For a while writes go through a bit mask and the latches.
          if (pass == 40 || pass == 80) {
            s.m->outb(0x3CE, 0x08);
            s.m->outb(0x3CF, pass == 40 ? 0x3C : 0xFF);
          }
          break;
      }
    }
    renderLiquid(*rows.machine, a);
    renderLiquidByBytes(*bytes.machine, b);
    ASSERT_EQ(a.tops, b.tops);
    for (uint32_t i = 0; i < 64000; ++i)
      ASSERT_EQ(rows.machine->vga().plane(int(i & 3), i & ~3u),
                bytes.machine->vga().plane(int(i & 3), i & ~3u))
          << "pixel " << i % 320 << "," << i / 320;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LiquidRecord,
                         ::testing::Values(BetweenCase{"Nothing", Between::Nothing},
                                           BetweenCase{"Letters", Between::Letters},
                                           BetweenCase{"OtherWriter", Between::OtherWriter},
                                           BetweenCase{"MaskedWrites", Between::MaskedWrites}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace credits
