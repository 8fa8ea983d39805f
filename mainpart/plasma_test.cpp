#include "mainpart/plasma.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mainpart/effect_fixture_testing.h"
#include "runtime/fake_player_testing.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::HandArchive;
using runtime::testing::MachineFixture;

using Grid = std::vector<PlasmaCell>;
Grid emptyGrid() { return Grid(kPlasmaGrid * kPlasmaGrid, 0); }
PlasmaCell& at(Grid& g, int row, int column) { return g[size_t(row * kPlasmaGrid + column)]; }

TEST(Plasma, HeightsShowTheirThirdByteWithBit7Set) {
  struct Case {
    int32_t height;
    uint8_t colour;
  } cases[] = {{-65536, 255},    {65536, 129},     {0, 128},  {65535, 128},
               {127 << 16, 255}, {128 << 16, 128}, {-1, 255}, {35 * 65536, 128 + 35}};
  for (const Case& c : cases) EXPECT_EQ(plasmaColour(c.height), c.colour) << c.height;
}

TEST(Plasma, WaveStepHalvesInsideByShiftAndOnTheBorderTowardZeroAndWraps) {
  // Every cell's four neighbours sum to -1 where one of them holds -1.
  struct Case {
    int row, column;  // the cell holding -1 in current
    int nextRow, nextColumn;
    int32_t expected;  // next there, with previous 0
  } cases[] = {
      {50, 50, 50, 51, -1},                     // inside: -1 >> 1
      {50, 50, 49, 50, -1}, {0, 50, 0, 51, 0},  // border row: -1 / 2 toward zero
      {50, 0, 51, 0, 0},                        // border column
      {0, 0, 99, 0, 0},                         // wraps up from row 0 to row 99 (border)
      {0, 0, 0, 99, 0},                         // and left to column 99
      {1, 1, 0, 1, 0},                          // its neighbour on row 0
      {2, 2, 1, 2, -1},                         // its neighbour on row 1 is inside
  };
  for (const Case& c : cases) {
    Grid prev = emptyGrid(), cur = emptyGrid(), next = emptyGrid();
    at(cur, c.row, c.column) = -1;
    waveStep(prev.data(), cur.data(), next.data());
    EXPECT_EQ(at(next, c.nextRow, c.nextColumn), c.expected)
        << c.row << "," << c.column << " -> " << c.nextRow << "," << c.nextColumn;
  }
  // The wrapped neighbour counts: a cell on row 99 feeds row 0, and the
  // previous grid is subtracted undamped.
  Grid prev = emptyGrid(), cur = emptyGrid(), next = emptyGrid();
  at(cur, 99, 40) = 6;
  at(cur, 0, 99) = 10;
  at(prev, 0, 40) = 7;
  waveStep(prev.data(), cur.data(), next.data());
  EXPECT_EQ(at(next, 0, 40), 3 - 7);
  EXPECT_EQ(at(next, 0, 0), 5);
  EXPECT_EQ(at(next, 50, 50), 0);
}

TEST(Plasma, SmoothingKeepsTheBorderAndRoundsTowardZero) {
  Grid src = emptyGrid(), dst = emptyGrid();
  for (int i = 0; i < kPlasmaGrid; ++i) at(dst, 0, i) = at(dst, i, 99) = 77;
  at(src, 10, 10) = -7;  // its neighbours' sums are -7: / 8 gives 0, not -1
  at(src, 20, 20) = 16;
  at(src, 0, 0) = 80;  // a corner feeds cell (1, 1)
  smoothGrid(src.data(), dst.data());
  EXPECT_EQ(at(dst, 10, 11), 0);
  EXPECT_EQ(at(dst, 9, 9), 0);
  EXPECT_EQ(at(dst, 10, 10), 0) << "a cell is not its own neighbour";
  EXPECT_EQ(at(dst, 21, 21), 2);
  EXPECT_EQ(at(dst, 1, 1), 10);
  for (int i = 0; i < kPlasmaGrid; ++i) {
    EXPECT_EQ(at(dst, 0, i), 77) << i;
    EXPECT_EQ(at(dst, i, 99), 77) << i;
  }
}

TEST(Plasma, TheSeedHoldsBothSquaresFlatAtTheirCentresAndAZeroBorder) {
  Grid cur = emptyGrid(), next = emptyGrid();
  seedGrid(cur.data(), next.data());
  EXPECT_EQ(at(cur, 65, 10), 35 * 65536);
  EXPECT_EQ(at(cur, 35, 50), -35 * 65536);
  EXPECT_GT(at(cur, 65, 20), 0) << "smoothed out past the edge";
  EXPECT_LT(at(cur, 65, 20), 35 * 65536);
  EXPECT_EQ(at(cur, 0, 0), 0);
  EXPECT_EQ(at(cur, 65, 0), 0) << "the border keeps its zero";
  EXPECT_EQ(at(cur, 90, 90), 0);
}

TEST(Plasma, ScrollMovesEveryCellRightAndDownWrappingAtBothEdges) {
  Grid g = emptyGrid();
  at(g, 3, 5) = 1;
  at(g, 99, 99) = 2;
  at(g, 10, 99) = 3;
  at(g, 99, 10) = 4;
  scrollGrid(g.data());
  EXPECT_EQ(at(g, 4, 6), 1);
  EXPECT_EQ(at(g, 0, 0), 2);
  EXPECT_EQ(at(g, 11, 0), 3);
  EXPECT_EQ(at(g, 0, 11), 4);
  EXPECT_EQ(at(g, 3, 5), 0);
}

TEST(Plasma, ScrollTakesEveryCellFromUpAndLeftOfIt) {
  Grid g = emptyGrid();
  for (size_t i = 0; i < g.size(); ++i) g[i] = PlasmaCell(i * 7919 + 1);
  const Grid before = g;
  scrollGrid(g.data());
  for (int r = 0; r < kPlasmaGrid; ++r)
    for (int c = 0; c < kPlasmaGrid; ++c) {
      const int from =
          (r + kPlasmaGrid - 1) % kPlasmaGrid * kPlasmaGrid + (c + kPlasmaGrid - 1) % kPlasmaGrid;
      ASSERT_EQ(at(g, r, c), before[size_t(from)]) << "row " << r << " column " << c;
    }
}

TEST(Plasma, CellOffsetsStayInsideTheGrid) {
  std::vector<uint8_t> remap(kPlasmaRemapBytes, 0);
  auto setPixel = [&remap](int i, uint8_t row, uint8_t column) {
    remap[size_t(2 * i)] = row;
    remap[size_t(2 * i + 1)] = column;
  };
  setPixel(1, 2, 3);
  setPixel(2, 5, 100);   // the next row's first cell
  setPixel(3, 99, 100);  // past the last cell: back to the first
  setPixel(4, 250, 7);   // a damaged row
  setPixel(5, 99, 99);
  std::vector<uint32_t> offsets(64000);
  buildCellOffsets(remap.data(), offsets.data());
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], (2u * 100 + 3) * 4);
  EXPECT_EQ(offsets[2], 6u * 100 * 4);
  EXPECT_EQ(offsets[3], 0u);
  EXPECT_LT(offsets[4], kPlasmaGridBytes);
  EXPECT_EQ(offsets[5], kPlasmaGridBytes - 4);
}

TEST(Plasma, DrawingWritesPixelsPlaneByPlaneThroughTheOffsets) {
  Grid g = emptyGrid();
  at(g, 0, 1) = 5 << 16;
  at(g, 0, 2) = -65536;
  std::vector<uint32_t> offsets(64000, 0);
  offsets[1] = 4;            // pixel (1, 0): plane 1, byte 0
  offsets[320 * 2 + 6] = 8;  // pixel (6, 2): plane 2, byte 161
  std::vector<uint8_t> planes(64000);
  drawPlasma(reinterpret_cast<const uint8_t*>(g.data()), offsets.data(), planes.data());
  EXPECT_EQ(planes[0], 128);
  EXPECT_EQ(planes[16000], 133);
  EXPECT_EQ(planes[2 * 16000 + 161], 255);
  EXPECT_EQ(planes[16000 + 1], 128);
}

// The packed drawing against the plain one, for offset tables from remaps
// that reach every corner of the grid and heights of every sign and size.
TEST(Plasma, PackedDrawingIsThePlainDrawing) {
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  const struct {
    const char* name;
    int kind;
  } cases[] = {{"random cells", 0}, {"first and last cells", 1}, {"one row", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> remap(kPlasmaRemapBytes);
    for (uint32_t i = 0; i < formats::kRemapPixels; ++i) {
      const uint32_t r = next();
      remap[2 * i] = c.kind == 0 ? uint8_t(r % 100) : c.kind == 1 ? uint8_t(r % 2 * 99) : 42;
      remap[2 * i + 1] = c.kind == 1 ? uint8_t(r / 2 % 2 * 99) : uint8_t(r / 128 % 100);
    }
    std::vector<uint32_t> offsets(64000);
    buildCellOffsets(remap.data(), offsets.data());
    Grid g = emptyGrid();
    for (PlasmaCell& cell : g) cell = PlasmaCell(next() * 2654435761u);
    std::vector<uint8_t> plain(64000), packed(64000);
    drawPlasma(reinterpret_cast<const uint8_t*>(g.data()), offsets.data(), plain.data());
    PlasmaDrawing drawing(offsets.data());
    drawPlasma(drawing, g.data(), packed.data());
    EXPECT_EQ(plain, packed);
  }
}

// Screen pixels of the star at time t, drawn into page 0 of a machine.
std::vector<uint8_t> starPage(uint32_t t) {
  testing::EffectFixture fx;
  runtime::clearVideo(fx.m(), 0, 16000);
  Polygon poly;
  for (int piece = 0; piece < 6; ++piece) {
    starPolygon(fx.rt().cosTable, t, piece, poly);
    polySetup(poly);
    fillFlatUnchained(poly, fx.m(), 0, starColour(t));
  }
  return fx.page(0);
}

TEST(PlasmaStar, AtTimeZeroItCoversTheWholeScreenInWhite) {
  std::vector<uint8_t> p = starPage(0);
  int other = 0;
  for (uint8_t c : p) other += c != 14;
  EXPECT_EQ(other, 0);
}

TEST(PlasmaStar, ShrinksTowardTheCentreAndDarkensToEntry83) {
  EXPECT_EQ(starColour(0), 14);
  EXPECT_EQ(starColour(209), 83);
  std::vector<uint8_t> p = starPage(209);
  int lit = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (p[size_t(y * 320 + x)] == 83) {
        ++lit;
        EXPECT_LE(std::abs(x - 160), 40) << x << "," << y;
        EXPECT_LE(std::abs(y - 100), 40) << x << "," << y;
      }
  EXPECT_GT(lit, 30) << "still visible, and filled: the points run counter-clockwise";
  EXPECT_EQ(p[100 * 320 + 160], 83);
}

// The effect on a deterministic machine with a stand-in player that reaches
// mark 0Eh once asked to jump.
struct PlasmaRun {
  // remapBytes: how much of REMAP.DAT the archive holds; -1 leaves out both
  // members.
  explicit PlasmaRun(int remapBytes = int(kPlasmaRemapBytes)) : player(*f.machine) {
    std::vector<uint8_t> remap(kPlasmaRemapBytes);
    for (int i = 0; i < 64000; ++i) {
      remap[size_t(2 * i)] = uint8_t(i / 320 / 2);
      remap[size_t(2 * i + 1)] = uint8_t(i % 320 * 100 / 319);
    }
    palette = testing::testPalette(3);
    remap.resize(size_t(std::max(remapBytes, 0)));
    std::vector<HandArchive::Member> members;
    if (remapBytes >= 0) members = {{"PLASM.PAL", palette}, {"REMAP.DAT", remap}};
    f.putGameFile("lumenf.exe", HandArchive::build(64, members));
    part = std::make_unique<MainPart>(*f.machine);
    f.machine->setFrameSink(&recorder);
    part->rt.startUp();
    runtime::setUnchained(*f.machine);
    part->rt.takeOverTimer();
    player.onPoll = [this] {
      if (player.at(runtime::kBlockJumpRequest) == 1) player.set(runtime::kBlockMarks + 0x0E, 1);
    };
    before = part->rt.markMemory();
  }
  ~PlasmaRun() { f.machine->setFrameSink(nullptr); }
  void expectMemoryBack() {
    EXPECT_EQ(part->rt.markMemory().low, before.low);
    EXPECT_EQ(part->rt.markMemory().high, before.high);
  }
  std::vector<uint8_t> dac() {
    std::vector<uint8_t> d(768);
    f.machine->vga().dac(d.data());
    return d;
  }
  MachineFixture f;
  FakePlayer player;
  testing::Recorder recorder{*f.machine};
  std::unique_ptr<MainPart> part;
  std::vector<uint8_t> palette;
  runtime::MemoryMark before{};
};

TEST(PlasmaEffect, WithMark0CSetFadesToWhiteAtOnceThenShowsTheWholeStar) {
  PlasmaRun run;
  run.player.set(runtime::kBlockMarks + 0x0C, 1);
  run.recorder.keepPixels = true;
  size_t first = run.recorder.frames.size();
  chromePlasma(*run.part);
  size_t frames = run.recorder.frames.size() - first;
  // One frame of fade-in, 64 to white, then 210 of star (give or take the
  // frames of the set-up and the flips).
  EXPECT_GE(frames, 64u + 210u);
  EXPECT_LE(frames, 64u + 210u + 12u);
  run.expectMemoryBack();
  EXPECT_EQ(run.part->rt.stopKey, runtime::kStopNone);
  EXPECT_EQ(run.player.at(runtime::kBlockJumpRequest), 0);
  std::vector<uint8_t> d = run.dac();
  for (int i = 128 * 3; i < 768; ++i) ASSERT_EQ(d[size_t(i)], 63) << i / 3;
  for (int i = 0; i < 128 * 3; ++i) ASSERT_EQ(d[size_t(i)], run.palette[size_t(i)]) << i / 3;
  // The star's last page: black all round, its darkest colours inside.
  const std::vector<uint8_t>& last = run.recorder.frames.back().pixels;
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last[0], 0);
  // (Scan lines are doubled: row 100 is line 200.)
  EXPECT_GE(last[200 * 320 + 160], 80);
  EXPECT_LE(last[200 * 320 + 160], 83);
  // The hook is the runtime's again: it queues nothing more.
  run.part->rt.waitFrames(3);
  EXPECT_EQ(run.dac(), d);
}

TEST(PlasmaEffect, ShowsOnlyPlasmaColoursAndFadesInWithoutMark) {
  PlasmaRun run;
  run.recorder.keepPixels = true;
  size_t first = run.recorder.frames.size();
  run.recorder.keys[first + 90] = testing::kEsc;
  chromePlasma(*run.part);
  EXPECT_EQ(run.part->rt.stopKey, runtime::kStopEsc);
  run.expectMemoryBack();
  size_t frames = run.recorder.frames.size() - first;
  EXPECT_LT(frames, 100u) << "ESC ends it without the star";
  // Faded in: 128 ... 255 are the palette's, reached within 64 steps.
  std::vector<uint8_t> d = run.dac();
  for (int i = 128 * 3; i < 768; ++i) ASSERT_EQ(d[size_t(i)], run.palette[size_t(i)]) << i / 3;
  // A page drawn by the plasma: every pixel in the plasma's half, and the
  // field is not flat.
  const std::vector<uint8_t>& shown = run.recorder.frames[first + 80].pixels;
  int distinct[256] = {};
  for (int i = 0; i < 320 * 400; ++i) {
    ASSERT_GE(shown[size_t(i)], 128) << i;
    distinct[shown[size_t(i)]] = 1;
  }
  int colours = 0;
  for (int c : distinct) colours += c;
  EXPECT_GT(colours, 20);
}

TEST(PlasmaEffect, SpaceEndsThePlasmaJumpsTheMusicAndStillShowsTheStar) {
  PlasmaRun run;
  size_t first = run.recorder.frames.size();
  run.recorder.keys[first + 30] = testing::kSpace;
  chromePlasma(*run.part);
  EXPECT_EQ(run.part->rt.stopKey, runtime::kStopNone);
  run.expectMemoryBack();
  EXPECT_EQ(run.player.at(runtime::kBlockJumpRequest), 1);
  EXPECT_EQ(run.player.at(runtime::kBlockJumpHigh), 0x25);
  EXPECT_EQ(run.player.at(runtime::kBlockJumpLow), 0x40);
  size_t frames = run.recorder.frames.size() - first;
  EXPECT_GE(frames, 30u + 210u);
  EXPECT_LE(frames, 30u + 210u + 12u);
}

TEST(PlasmaEffect, AMissingOrShortTableStillRunsToTheEnd) {
  for (int remapBytes : {-1, 0, 1001}) {
    PlasmaRun run(remapBytes);
    run.player.set(runtime::kBlockMarks + 0x0C, 1);
    run.recorder.keepPixels = true;
    size_t first = run.recorder.frames.size();
    chromePlasma(*run.part);
    EXPECT_GE(run.recorder.frames.size() - first, 64u + 210u) << remapBytes;
    EXPECT_EQ(run.part->rt.stopKey, runtime::kStopNone);
    run.expectMemoryBack();
    // Mid-plasma every pixel still shows a plasma colour.
    const std::vector<uint8_t>& shown = run.recorder.frames[first + 30].pixels;
    for (size_t i = 0; i < shown.size(); i += 7) ASSERT_GE(shown[i], 128) << remapBytes;
  }
}

TEST(PlasmaEffect, SpaceDuringTheStarEndsIt) {
  PlasmaRun run;
  run.player.set(runtime::kBlockMarks + 0x0C, 1);
  size_t first = run.recorder.frames.size();
  run.recorder.keys[first + 120] = testing::kSpace;
  chromePlasma(*run.part);
  EXPECT_EQ(run.part->rt.stopKey, runtime::kStopSpace);
  EXPECT_LT(run.recorder.frames.size() - first, 130u);
  EXPECT_EQ(run.player.at(runtime::kBlockJumpRequest), 0);
  run.expectMemoryBack();
}

}  // namespace
}  // namespace mainpart
