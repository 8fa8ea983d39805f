/*
 * Checks the checkerboard effect on two levels. The palette, the frame values and the drawn bits
 * are compared with sums worked out again in the tests, so a faster way of drawing still has to
 * give the same pixels. The whole effect runs on an emulated machine: a recorder keeps the shown
 * frames and feeds in keys, and a fake player holds the music's marks and logs the commands sent
 * to it. Marks and keys have to be set before checkerboards() is called, because the call returns
 * only when the effect has ended.
 */
#include "mainpart/checkerboards.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mainpart/effect_fixture_testing.h"
#include "pc/vga/vga.h"
#include "runtime/fake_player_testing.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::HandArchive;
using runtime::testing::MachineFixture;

// The entry number is the set of planes lit at a pixel, so 9 is plane 3 with plane 0. Entries 7
// and 15 have to be equal: where all three echoes overlap, the current board makes no difference.
TEST(Checkerboards, PaletteGoesFromBlackThroughBrownToPaleYellowWithGreenForTheBoard) {
  struct Case {
    int entry;
    uint8_t r, g, b;
    const char* what;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "nothing set: black"},
      {8, 9, 36, 7, "the current board alone: green"},
      {1, 18, 9, 7, "one echo plane: dark brown"},
      {6, 36, 18, 15, "two echo planes"},
      {7, 63, 63, 31, "all three echo planes count as the board too: pale yellow"},
      {15, 63, 63, 31, "board and all echoes: the same pale yellow"},
      {9, 27, 45, 15, "board and one echo"},
  };
  // Three bytes an entry, so entry 6 is read from bytes 18, 19 and 20.
  std::array<uint8_t, 48> p = boardPalette();
  for (const Case& c : cases) {
    EXPECT_EQ(p[3 * c.entry], c.r) << c.what;
    EXPECT_EQ(p[3 * c.entry + 1], c.g) << c.what;
    EXPECT_EQ(p[3 * c.entry + 2], c.b) << c.what;
  }
}

// Builds the cosine table afresh for each test, so the tests of the pure functions need no
// machine.
class BoardMaths : public ::testing::Test {
 protected:
  void SetUp() override { runtime::buildCosTable(cos); }
  runtime::CosTable cos{};
};

// Starts from the default angles, where the frame reduces to closed forms. With no bend, every row
// has the same steps, and each pixel can be worked out directly from its column and table row
// instead of by walking along the row.
TEST_F(BoardMaths, TheFirstFrameIsAnUnbentBoardSteppingOneStepInFromTheTable) {
  BoardMotion motion;
  BoardFrame f = boardFrame(cos, motion, 1);
  // Zoom 41000000h (a2 a quarter turn), a5 a quarter turn: L = Z div 18 - Z div 20.
  const int32_t length = 0x41000000 / 18 - 0x41000000 / 20;
  EXPECT_EQ(f.du, length);
  EXPECT_EQ(f.dv, int32_t((int64_t(cos[1024]) * length) >> 30));
  EXPECT_EQ(f.bu, 0) << "no bend at T = 0";
  EXPECT_EQ(f.bv, 0);
  EXPECT_EQ(uint32_t(f.ou), 0x80000000u) << "(2^31 x 7) modulo 2^32";
  // The formulas below leave dv and ov out, so they hold only while both are 0; stopping here
  // keeps a wrong frame from being reported as thousands of wrong pixels.
  ASSERT_EQ(f.dv, 0);
  ASSERT_EQ(f.ov, 0);
  std::vector<uint8_t> image(kBoardBytes);
  drawBoard(f, image.data());
  int set = 0;
  for (int k = 0; k < kBoardRows; ++k) {
    // The board takes every second table row: k = 0 is y = -100, k = 50 is y = 0 and k = 99 is y =
    // 98.
    int64_t y = -100 + 2 * k;
    for (int x = 0; x < kBoardWidth; ++x) {
      // Column x is x + 1 steps past the table value.
      uint32_t u = uint32_t(0x80000000ll + (x + 1 - 160) * int64_t(length));
      // The product is formed in 64 bits and then cut to 32, so it wraps as the effect's own sums
      // do.
      uint32_t v = uint32_t(-length * y);
      bool want = ((u ^ v) >> 31) != 0;
      bool got = (image[size_t(k * 40 + x / 8)] >> (7 - x % 8) & 1) != 0;
      ASSERT_EQ(got, want) << "row " << k << " column " << x;
      set += got;
    }
  }
  // Guards against a blank or full image. The step is 6058439, so u changes its top bit once, at
  // column 159, and v once, after row 50: 51 rows of 161 pixels and 49 rows of 159 make 16002 set,
  // about half of 32000.
  EXPECT_GT(set, 8000);
  EXPECT_LT(set, 24000);
}

// drawBoard works eight pixels at a time; every pixel must still be the one
// the pixel-by-pixel walk gives, also where the sums wrap, where a row's
// step is bent far from the first row's and on the last of the 40 bytes.
TEST_F(BoardMaths, TheBoardMatchesThePixelByPixelWalk) {
  // Only even table rows are read, and image row k has the steps du + 2k * bu and dv + 2k * bv.
  // The steps are arbitrary bit patterns, not values boardFrame need ever give, chosen to reach
  // the wraps.
  struct Case {
    const char* what;
    int32_t du, dv, bu, bv, u0, v0;
  };
  const Case cases[] = {
      {"still board", 0, 0, 0, 0, int32_t(0x80000000u), 0},
      {"unbent, small steps", 0x00640000, -0x00320000, 0, 0, 0x12345678, -0x2468ACE},
      {"steps that wrap within a byte", 0x7FFFFFFF, int32_t(0x80000001u), 0, 0, -1, 1},
      {"bent far: row steps wrap", 0x01000000, 0x00800000, 0x7FFF1234, -0x6543210, 0, 0},
      {"odd steps, odd starts", 0x0ABCDEF1, -0x01234567, 0x00012345, 0x00054321, 0x7FFFFFF0,
       int32_t(0x8000000Fu)},
  };
  for (const Case& c : cases) {
    BoardFrame f;
    f.du = c.du;
    f.dv = c.dv;
    f.bu = c.bu;
    f.bv = c.bv;
    for (int r = 0; r < kBoardTableRows; ++r) {
      // Unsigned arithmetic, because these sums are meant to overflow and signed overflow is
      // undefined in C++. The large stride makes neighbouring rows differ widely, so reading the
      // wrong table row shows up.
      f.u[size_t(r)] = int32_t(uint32_t(c.u0) + uint32_t(r) * 0x9E3779B9u);
      f.v[size_t(r)] = int32_t(uint32_t(c.v0) - uint32_t(r) * 0x7F4A7C15u);
    }
    // Filled with a pattern rather than zeros, so that a byte left unwritten, or merged with its
    // old content, fails the comparison.
    std::vector<uint8_t> image(kBoardBytes, 0xA5);
    drawBoard(f, image.data());
    for (uint32_t k = 0; k < uint32_t(kBoardRows); ++k) {
      uint32_t u = uint32_t(f.u[2 * k]), v = uint32_t(f.v[2 * k]);
      uint32_t su = uint32_t(f.du) + 2 * k * uint32_t(f.bu);
      uint32_t sv = uint32_t(f.dv) + 2 * k * uint32_t(f.bv);
      for (uint32_t x = 0; x < uint32_t(kBoardWidth); ++x) {
        // The step comes before the test, since the table value lies one step left of column 0.
        u += su;
        v += sv;
        bool want = ((u ^ v) >> 31) != 0;
        bool got = (image[k * kBoardRowBytes + x / 8] >> (7 - x % 8) & 1) != 0;
        ASSERT_EQ(got, want) << c.what << ": row " << k << " column " << x;
      }
    }
  }
}

// With n = 3 the angles move by three frames' worth in one call: a[0] by 3 * 113 = 339. a[1] is
// scaled by the cosine of a[0] after its move; taken before it, at angle 0, the step would be the
// full 693.
TEST_F(BoardMaths, SeveralFramesAtOnceMoveTheAnglesByAsManySteps) {
  BoardMotion motion;
  boardFrame(cos, motion, 3);
  EXPECT_EQ(motion.a[0], 339);
  // C(339) is just under 1: 693 x 0.99948.
  EXPECT_EQ(motion.a[1], 692);
  EXPECT_EQ(motion.a[2], 0x4000 + 597);
  EXPECT_EQ(motion.a[3], 459);
  EXPECT_EQ(motion.a[4], 261);
  EXPECT_EQ(motion.a[5], 0x4000 + 309);
  EXPECT_EQ(motion.a[6], 171);
  EXPECT_EQ(motion.a[7], 399);
}

TEST_F(BoardMaths, TheBendAndTheWaveGrowInOverTheirFrames) {
  // Same angles, different times: the rows are straight lines (equal
  // differences down the table) only while neither bend nor wave is in.
  auto rowsAt = [&](uint32_t t) {
    // A new motion for each call, because boardFrame moves the angles on and the next result would
    // otherwise differ for that reason too.
    BoardMotion motion;
    motion.a = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 9000};
    motion.time = t;
    return boardFrame(cos, motion, 1);
  };
  auto straight = [](const BoardFrame& f) {
    // Compares neighbouring differences modulo 2^32, so a row table that wraps on its way down
    // still counts as straight.
    for (size_t i = 2; i < f.u.size(); ++i)
      if (uint32_t(f.u[i]) - uint32_t(f.u[i - 1]) != uint32_t(f.u[i - 1]) - uint32_t(f.u[i - 2]))
        return false;
    return true;
  };
  BoardFrame start = rowsAt(0), bent = rowsAt(300), later = rowsAt(400), waving = rowsAt(700);
  EXPECT_TRUE(straight(start));
  EXPECT_EQ(start.bu, 0);
  EXPECT_NE(bent.bu, 0);
  EXPECT_EQ(bent.bu, later.bu) << "the bend is full from frame 300 on";
  EXPECT_EQ(bent.bu, waving.bu);
  EXPECT_EQ(bent.u, later.u) << "no wave before frame 400";
  EXPECT_NE(later.u, waving.u);
  EXPECT_EQ(waving.u, rowsAt(5000).u) << "the wave is full from frame 700 on";
}

// The effect on a deterministic machine with a stand-in player.
struct BoardRun {
  explicit BoardRun(const pc::MachineConfig& config = {}) : f(config), player(*f.machine) {
    f.putGameFile("lumenf.exe", HandArchive::build(64, {}));
    part = std::make_unique<MainPart>(*f.machine);
    // The sink is in place before start-up, so the recorder may already hold frames when a test
    // begins; tests therefore count from frames.size() and not from 0.
    f.machine->setFrameSink(&recorder);
    part->rt.startUp();
    runtime::setUnchained(*f.machine);
    part->rt.takeOverTimer();
    // The player reaches mark 0Bh once asked to jump.
    player.onPoll = [this] {
      if (player.at(runtime::kBlockJumpRequest) == 1) player.set(runtime::kBlockMarks + 0x0B, 1);
    };
  }
  // The machine outlives the recorder, so the pointer to it is taken back before the members are
  // destroyed.
  ~BoardRun() { f.machine->setFrameSink(nullptr); }
  // Counts commands 2 and starts again at each command 1; others leave the count alone. The
  // sequence 2, 1, 2, 5, 2 gives 2.
  size_t pollsSinceLastCommand1() const {
    size_t n = 0;
    for (const auto& c : player.commands) n = c.n == 1 ? 0 : n + (c.n == 2);
    return n;
  }
  // Declared first because the player, the recorder and the part are built on its machine. Members
  // are destroyed in reverse order, so it also goes last.
  MachineFixture f;
  FakePlayer player;
  testing::Recorder recorder{*f.machine};
  std::unique_ptr<MainPart> part;
};

TEST(Checkerboards, WithMark9AlreadySetDrawsOneFrameAndLeavesTheUnchainedModeBlack) {
  BoardRun run;
  run.player.set(runtime::kBlockMarks + kBoardEndMark, 1);
  // Both ends of the memory are compared with this mark afterwards: whatever the effect takes, low
  // or high, it has to give back.
  runtime::MemoryMark before = run.part->rt.markMemory();
  checkerboards(*run.part);
  runtime::MemoryMark after = run.part->rt.markMemory();
  EXPECT_EQ(after.low, before.low);
  EXPECT_EQ(after.high, before.high);
  EXPECT_EQ(run.pollsSinceLastCommand1(), 3u + 6u) << "set-up polls and one frame's";
  EXPECT_EQ(run.player.at(runtime::kBlockJumpRequest), 0);
  EXPECT_EQ(runtime::getVideoMode(*run.f.machine), 0x13);
  std::vector<uint8_t> dac(768);
  run.f.machine->vga().dac(dac.data());
  EXPECT_EQ(dac, std::vector<uint8_t>(768, 0));
}

TEST(Checkerboards, SpaceEndsItAndJumpsTheMusicUnlessMarkAIsPassed) {
  for (bool markA : {false, true}) {
    BoardRun run;
    if (markA) run.player.set(runtime::kBlockMarks + kBoardJumpMark, 1);
    if (markA) run.player.set(runtime::kBlockMarks + kBoardJumpMark + 1, 1);
    runtime::MemoryMark before = run.part->rt.markMemory();
    // Space is due 30 frames from now; the limit of 40 below leaves fewer than ten frames for
    // noticing it and cleaning up.
    run.recorder.keys[run.recorder.frames.size() + 30] = testing::kSpace;
    size_t first = run.recorder.frames.size();
    checkerboards(*run.part);
    EXPECT_EQ(run.part->rt.stopKey, runtime::kStopSpace);
    EXPECT_LT(run.recorder.frames.size() - first, 40u);
    EXPECT_EQ(run.part->rt.markMemory().low, before.low);
    EXPECT_EQ(run.part->rt.markMemory().high, before.high);
    EXPECT_EQ(run.player.at(runtime::kBlockJumpRequest), markA ? 0 : 1) << markA;
    if (!markA) {
      // The two halves of kBoardJumpTarget, 0x2131.
      EXPECT_EQ(run.player.at(runtime::kBlockJumpHigh), 0x21);
      EXPECT_EQ(run.player.at(runtime::kBlockJumpLow), 0x31);
    }
    EXPECT_EQ(runtime::getVideoMode(*run.f.machine), 0x13);
  }
}

// Bit b of a shown pixel's entry at (x, scan line).
int planeBit(const testing::FrameState& s, int x, int line, int b) {
  return s.pixels[size_t(line * 320 + x)] >> b & 1;
}

TEST(Checkerboards, EchoPlanesShowTheBoardOf128FramesBeforeUpsideDown) {
  BoardRun run;
  run.recorder.keepPixels = true;
  size_t first = run.recorder.frames.size();
  run.recorder.keys[first + 150] = testing::kSpace;
  checkerboards(*run.part);
  // Leaves out the first two frames and the last, so shown[i] is recorded frame first + 2 + i.
  std::vector<testing::FrameState> shown(run.recorder.frames.begin() + long(first) + 2,
                                         run.recorder.frames.end() - 1);
  ASSERT_GT(shown.size(), 140u);
  const testing::FrameState& last = shown.back();
  for (const auto& s : {shown.front(), last}) {
    for (int line = 0; line < 400; ++line)
      for (int x = 0; x < 320; ++x) {
        ASSERT_LT(s.pixels[size_t(line * 320 + x)], 16) << "only entries 0-15";
        ASSERT_EQ(s.pixels[size_t(line * 320 + x)], s.pixels[size_t((line & ~3) * 320 + x)])
            << "rows four scan lines high, line " << line;
      }
  }
  // Early on the history is empty: no echo at all.
  for (size_t i = 0; i < 100; ++i) {
    int echo = 0;
    for (uint8_t px : shown[i].pixels) echo |= px & 7;
    ASSERT_EQ(echo, 0) << "frame " << i;
  }
  // Each echo plane of the last frame is an earlier shown board, flipped,
  // from about 128 frames before (within the three frames it lasts).
  for (int b = 0; b < 3; ++b) {
    int found = -1;
    // Searches from the oldest frame and stops at the first match, so found is the greatest age
    // that fits. The last frame itself is not a candidate.
    for (size_t j = 0; j + 1 < shown.size() && found < 0; ++j) {
      bool same = true;
      for (int row = 0; row < 100 && same; ++row)
        for (int x = 0; x < 320 && same; ++x)
          same = planeBit(last, x, 4 * row, b) == planeBit(shown[j], x, 4 * (99 - row), 3);
      if (same) found = int(shown.size() - 1 - j);
    }
    EXPECT_GE(found, 127) << "plane " << b;
    EXPECT_LE(found, 131) << "plane " << b;
  }
}

// The history takes 128 boards of 4000 bytes, 512000 in all, which cannot fit below a limit of
// 60000 with no extended memory.
TEST(Checkerboards, WithoutRoomForTheHistoryPanics) {
  pc::MachineConfig config;
  config.extendedMemory = 0;
  config.lowMemoryLimit = 60000;
  BoardRun run(config);
  EXPECT_THROW(checkerboards(*run.part), pc::ProgramExit);
  std::string out = run.f.output.out;
  EXPECT_NE(out.find("Error pidiendo memoria."), std::string::npos) << out;
}

}  // namespace
}  // namespace mainpart
