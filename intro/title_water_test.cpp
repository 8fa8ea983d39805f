#include "intro/title_water.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "intro/intro_fixture_testing.h"

namespace intro {
namespace {

using testing::IntroFixture;
using testing::kEsc;
using testing::kSpace;

std::vector<uint8_t> ramp(int i) { return {uint8_t(i >> 4), uint8_t(i >> 3), uint8_t(i >> 2)}; }
std::vector<uint8_t> entry(const std::vector<uint8_t>& pal, int i) {
  return {pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]};
}

TEST(TitleWater, WaterLevelDropsTheLowBitsAndSaturatesAt256) {
  const struct {
    int32_t h;
    uint8_t level;
  } cases[] = {{0, 0},     {7, 0},     {8, 8},      {-9, 8},       {127, 120},     {-128, 128},
               {255, 248}, {256, 248}, {-256, 248}, {100000, 248}, {INT_MIN, 248}, {INT_MAX, 248}};
  for (const auto& c : cases) EXPECT_EQ(waterLevel(c.h), c.level) << c.h;
}

// What a pixel of picture colour k shows at height h, under each palette.
TEST(TitleWater, PalettesShowThePictureOnlyWhereTheyShould) {
  const std::vector<uint8_t> eight = testing::titlePalette(4);
  std::vector<uint8_t> rampPal(768), blend(768), full(768), tiled(768);
  buildRampPalette(rampPal.data());
  buildBlendPalette(blend.data(), eight.data());
  buildFullPalette(full.data(), eight.data());
  buildTiledPalette(tiled.data(), eight.data());
  for (int32_t h : {0, 64, -127, 128, -200, 255, 256, -4000}) {
    const int level = waterLevel(h);
    for (int k = 0; k < 8; ++k) {
      const int i = level | k;
      // The ramp: the picture's bits add at most one unit of tint.
      for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(rampPal[3 * i + c] - ramp(level)[c]), 1) << h << " " << k;
      // The blend: water below level 16 (|h| < 128) and under colour 0.
      if (std::abs(int64_t(h)) < 128 || k == 0) {
        EXPECT_EQ(entry(blend, i), ramp(i)) << h << " " << k;
      } else {
        const int j = (level - 128) / 8;
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(blend[3 * i + c], (eight[3 * k + c] * (j + 1) + ramp(i)[c] * (15 - j)) >> 4)
              << h << " " << k;
      }
      // Full: the picture at every level, only its colour 0 is water.
      EXPECT_EQ(entry(full, i), k == 0 ? ramp(level) : entry(eight, k)) << h << " " << k;
      EXPECT_EQ(entry(tiled, i), entry(eight, k));
    }
  }
  // At the top of the blend the picture is at full strength.
  EXPECT_EQ(entry(blend, 248 + 3), entry(eight, 3));
}

class Fields : public ::testing::Test {
 protected:
  Fields() { runtime::buildCosTable(cos); }
  std::vector<uint8_t> field() { return std::vector<uint8_t>(kFieldBytes, 0); }
  runtime::CosTable cos{};
};

TEST_F(Fields, DropBumpWritesAClippedPieceOfACosineGrid) {
  std::vector<uint8_t> f = field();
  const int32_t sentinel = 12345;
  for (int y = 0; y < kFieldRows; ++y)
    for (int x = 0; x < kFieldColumns; ++x)
      if (x >= 1 && x <= 80 && y >= 1 && y <= 100) setHeight(f.data(), x, y, sentinel);
  // Centre (47, 11), half sizes 7 and 10: rows 1..21 (row 0 is border).
  dropBump(f.data(), cos, 47, 11, -71, 5, 7);
  for (int y = 0; y < kFieldRows; ++y) {
    for (int x = 0; x < kFieldColumns; ++x) {
      const int32_t h = heightAt(f.data(), x, y);
      const bool border = x == 0 || x == 81 || y == 0 || y == 101;
      const bool inPatch = x >= 40 && x <= 54 && y >= 1 && y <= 21;
      if (border) {
        EXPECT_EQ(h, 0) << x << "," << y;
      } else if (!inPatch) {
        EXPECT_EQ(h, sentinel) << x << "," << y;
      } else {
        // The grid's angles are the cell coordinates themselves, in radians
        // over the radius.
        double expect = -71 * std::cos(double(x) / 5) * std::cos(double(y) / 7);
        EXPECT_NEAR(h, expect, 2.5) << x << "," << y;
      }
    }
  }
  // The patch near the bottom-right corner stops at the interior.
  std::vector<uint8_t> g = field();
  dropBump(g.data(), cos, 80, 100, 500, 4, 7);
  EXPECT_EQ(heightAt(g.data(), 81, 100), 0);
  EXPECT_EQ(heightAt(g.data(), 80, 101), 0);
  EXPECT_NE(heightAt(g.data(), 80, 100), 0);
}

TEST_F(Fields, RippleStepAveragesTheNeighboursLessThePrevious) {
  const struct {
    bool damped;
    int32_t impulse, previousHere;
    int32_t neighbour, here;  // next heights at (11, 10) and (10, 10)
  } cases[] = {
      {false, 512, 0, 256, 0},    {true, 512, 0, 255, 0},  // 256 less 1/256
      {false, 512, 40, 256, -40},                          // the centre's own previous height
      {true, 512, 40, 255, -40},  // -40 - (-40 >> 8) = -40 + 1, arithmetic shift
      {false, -3, 0, -2, 0},      // -3 >> 1 = -2, arithmetic
      {true, -1000, 0, -498, 0},  // -500 - (-500 >> 8) = -500 + 2
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> current = field(), previous = field();
    setHeight(current.data(), 10, 10, c.impulse);
    setHeight(previous.data(), 10, 10, c.previousHere);
    rippleStep(current.data(), previous.data(), c.damped);
    EXPECT_EQ(heightAt(previous.data(), 11, 10), c.neighbour) << c.impulse << " " << c.damped;
    EXPECT_EQ(heightAt(previous.data(), 10, 9), c.neighbour);
    int32_t here = c.previousHere == 0 ? 0 : (c.damped ? -39 : -40);
    EXPECT_EQ(heightAt(previous.data(), 10, 10), here);
    EXPECT_EQ(heightAt(previous.data(), 12, 10), 0);
  }
  // The border never moves, even next to a cell at the edge.
  std::vector<uint8_t> current = field(), previous = field();
  setHeight(current.data(), 1, 1, 1000);
  rippleStep(current.data(), previous.data(), false);
  for (int x = 0; x < kFieldColumns; ++x) EXPECT_EQ(heightAt(previous.data(), x, 0), 0);
  for (int y = 0; y < kFieldRows; ++y) EXPECT_EQ(heightAt(previous.data(), 0, y), 0);
  EXPECT_EQ(heightAt(previous.data(), 2, 1), 500);
}

// A machine in the 320 x 100 unchained layout with a picture in page 1.
class Render : public ::testing::Test {
 protected:
  Render() {
    runtime::setUnchained(m());
    picture = testing::titlePicture(2);
    runtime::putChunky(m(), 8000, picture.data(), 8000);
    runtime::buildCosTable(cos);
  }
  pc::Machine& m() { return *f.machine; }
  runtime::testing::MachineFixture f;
  std::vector<uint8_t> picture;
  runtime::CosTable cos{};
};

TEST_F(Render, LevelsGoIntoTheHighBitsOfTheChosenPlanes) {
  std::vector<uint8_t> heights(kFieldBytes, 0);
  for (int y = 1; y <= 100; ++y)
    for (int x = 1; x <= 80; ++x) setHeight(heights.data(), x, y, (x * 37 + y * 11) % 600 - 300);
  const struct {
    bool all;
    int parity;
    uint8_t planes;
  } cases[] = {{true, 0, 0x0F}, {false, 0, 0x05}, {false, 1, 0x0A}, {true, 1, 0x0F}};
  for (const auto& c : cases) {
    runtime::putChunky(m(), 8000, picture.data(), 8000);
    renderHeights(m(), heights.data(), 1, c.all, c.parity);
    for (int y = 1; y <= 100; ++y) {
      for (int x = 1; x <= 80; ++x) {
        for (int q = 0; q < 4; ++q) {
          const uint8_t pixel = picture[(y - 1) * 320 + 4 * (x - 1) + q];
          const uint8_t want = (c.planes >> q & 1)
                                   ? uint8_t(waterLevel(heightAt(heights.data(), x, y)) | pixel)
                                   : pixel;
          ASSERT_EQ(m().vga().plane(q, 8000 + (y - 1) * 80 + (x - 1)), want)
              << "planes " << int(c.planes) << " cell " << x << "," << y << " plane " << q;
        }
      }
    }
    // Page 0 is not touched.
    EXPECT_EQ(m().vga().plane(0, 0), 0);
  }
}

// Every cell of a whole field, edges and corners too, with heights near the
// ends of the 32-bit range where the sums wrap: the next heights are the
// neighbours' average less the previous height, damped or not.
TEST(RippleStepOverAWholeField, EveryCellTakesItsNeighboursAverage) {
  for (bool damped : {false, true}) {
    std::vector<uint8_t> current(kFieldBytes, 0), previous(kFieldBytes, 0);
    for (int y = 1; y <= 100; ++y)
      for (int x = 1; x <= 80; ++x) {
        const uint32_t h = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u);
        setHeight(current.data(), x, y, int32_t(h));
        setHeight(previous.data(), x, y, int32_t(h * 7u + 12345u));
      }
    std::vector<uint8_t> next = previous;
    rippleStep(current.data(), next.data(), damped);
    for (int y = 0; y < kFieldRows; ++y)
      for (int x = 0; x < kFieldColumns; ++x) {
        int64_t want = 0;  // the border stays 0
        if (x >= 1 && x <= 80 && y >= 1 && y <= 100) {
          auto h = [&current](int cx, int cy) { return int64_t(heightAt(current.data(), cx, cy)); };
          const int32_t sum =
              int32_t(uint32_t(h(x + 1, y) + h(x - 1, y) + h(x, y - 1) + h(x, y + 1)));
          int64_t t = int32_t(uint32_t(sum >> 1) - uint32_t(heightAt(previous.data(), x, y)));
          if (damped) t = int32_t(uint32_t(t) - uint32_t(int32_t(t) >> 8));
          want = t;
        }
        ASSERT_EQ(heightAt(next.data(), x, y), want)
            << "cell " << x << "," << y << (damped ? " damped" : "");
      }
  }
}

// Renders that skip the cells whose level stands leave both pages and the
// latches exactly as full renders do, through a run of steps that change
// everything, nothing, only the last cell, or cells in some planes only.
TEST(RenderSkippingStandingLevels, LeavesThePagesAndLatchesOfFullRenders) {
  runtime::testing::MachineFixture full, skipping;
  WrittenLevels written;
  for (pc::Machine* m : {full.machine.get(), skipping.machine.get()}) {
    runtime::setUnchained(*m);
    runtime::clearVideo(*m, 0, 65536);
    const std::vector<uint8_t> low = testing::titlePicture(5);
    runtime::putChunky(*m, 0, low.data(), 8000);
    runtime::putChunky(*m, 8000, testing::titlePicture(6).data(), 8000);
  }
  std::vector<uint8_t> field(kFieldBytes, 0);
  auto fill = [&field](int seed) {
    for (int y = 1; y <= 100; ++y)
      for (int x = 1; x <= 80; ++x)
        setHeight(field.data(), x, y, ((x * 131 + y * 71 + seed * 977) % 700) - 350);
  };
  const struct {
    const char* what;
    uint32_t page;
    bool all;
    int parity;
    int seed;      // new heights; -1 keeps the last ones
    int lastCell;  // when not 0: the height of cell (80, 100) before the render
  } steps[] = {
      {"first levels, every plane", 0, true, 0, 1, 0},
      {"the same again", 0, true, 0, -1, 0},
      {"planes 0 and 2 anew", 0, false, 0, 2, 0},
      {"planes 1 and 3 catch up", 0, false, 1, -1, 0},
      {"every plane, nothing new", 0, true, 1, -1, 0},
      {"only the last cell", 0, false, 1, -1, 300},
      {"the other page", 1, true, 0, 3, 0},
      {"back on page 0, two planes", 0, false, 0, 4, -17},
      {"page 1 with page 0's heights", 1, false, 1, -1, 0},
      {"calm water", 1, true, 0, 5, 0},
  };
  for (const auto& step : steps) {
    if (step.seed >= 0) fill(step.seed);
    if (step.lastCell != 0) setHeight(field.data(), 80, 100, step.lastCell);
    renderHeights(*full.machine, field.data(), step.page, step.all, step.parity);
    renderHeights(*skipping.machine, field.data(), step.page, step.all, step.parity, &written);
    for (uint32_t at = 0; at < 16000; ++at)
      for (int q = 0; q < 4; ++q)
        ASSERT_EQ(skipping.machine->vga().plane(q, at), full.machine->vga().plane(q, at))
            << step.what << ": plane " << q << " byte " << at;
    EXPECT_EQ(skipping.machine->vga().latches(), full.machine->vga().latches()) << step.what;
  }
}

// The title water from a started intro part, with keys at chosen frames.
class Effect : public ::testing::Test {
 protected:
  Effect() : part(fx.m()) {
    part.rt.startUp();
    startIntro(part);
  }
  ~Effect() override { part.rt.shutDown(); }
  uint8_t cellHeight() { return fx.m().vga().crtcRegister(0x09) & 0x1F; }
  uint16_t start() {
    return uint16_t(fx.m().vga().crtcRegister(0x0C) << 8 | fx.m().vga().crtcRegister(0x0D));
  }
  IntroFixture fx;
  IntroPart part;
};

TEST_F(Effect, ANewPageGetsAllPlanesAndIsShownThenTwoPlanesAStep) {
  runtime::MemoryMark mark = part.rt.markMemory();
  uint32_t a = part.rt.allocPreferHigh(kFieldBytes), b = part.rt.allocPreferHigh(kFieldBytes);
  uint32_t blockLinear = part.rt.allocPreferHigh(kWaterBlock);
  ASSERT_TRUE(a && b && blockLinear);
  std::memset(part.rt.ram(a, kFieldBytes), 0, kFieldBytes);
  std::memset(part.rt.ram(b, kFieldBytes), 0, kFieldBytes);
  runtime::setCellHeight(fx.m(), 3);
  WaterRun water{part, part.rt.ram(blockLinear, kWaterBlock), a, b, b, a};
  // Every cell at level 31, so each written pixel gets high bits F8h.
  for (int y = 1; y <= 100; ++y)
    for (int x = 1; x <= 80; ++x)
      setHeight(water.field(b), x, y, 1000), setHeight(water.field(a), x, y, 0);
  water.pageDrawn = 1;
  water.step = 0;
  ASSERT_FALSE(water.runSteps(1, false));
  EXPECT_EQ(start(), 8000);
  EXPECT_EQ(water.pageShown, 1u);
  for (int q = 0; q < 4; ++q) EXPECT_NE(fx.m().vga().plane(q, 8000 + 81) & 0xF8, 0) << q;
  // The next step writes only planes 1 and 3 (parity 1): clear them all
  // first and see which come back.
  runtime::clearVideo(fx.m(), 8000, 8000);
  water.written = WrittenLevels{};  // the run's record of its levels follows the clear
  ASSERT_FALSE(water.runSteps(2, false));
  const uint8_t expectSet[4] = {0, 1, 0, 1};
  for (int q = 0; q < 4; ++q) {
    bool anySet = false;
    for (uint32_t i = 0; i < 8000; ++i) anySet |= fx.m().vga().plane(q, 8000 + i) != 0;
    EXPECT_EQ(anySet, expectSet[q] == 1) << q;
  }
  part.rt.releaseMemory(mark);
}

TEST_F(Effect, SpaceInPhaseThreeRestoresTwoLinesARowAndLeavesTheWaterShown) {
  runtime::MemoryMark before = part.rt.markMemory();
  // Phase 3 begins after 110 steps of four frames.
  fx.recorder.keys[4 * 110 + 60] = kSpace;
  part.rt.stopKey = runtime::kStopNone;
  titleWater(part);
  EXPECT_EQ(part.rt.stopKey, runtime::kStopSpace);
  EXPECT_LT(fx.recorder.frames.size(), 4u * 110 + 80);
  EXPECT_EQ(cellHeight(), 1);
  EXPECT_EQ(start(), 0);  // the water page of picture 0
  EXPECT_EQ(part.rt.markMemory().low, before.low);
  EXPECT_EQ(part.rt.markMemory().high, before.high);
  // Page 3 was never written.
  for (uint32_t i = 0; i < 16000; i += 97) EXPECT_EQ(fx.m().vga().plane(1, 48000 + i), 0);
}

TEST_F(Effect, EscReturnsAtOnceLeavingTheScreenAsItWas) {
  fx.recorder.keys[40] = kEsc;
  part.rt.stopKey = runtime::kStopNone;
  titleWater(part);
  EXPECT_EQ(part.rt.stopKey, runtime::kStopEsc);
  EXPECT_LT(fx.recorder.frames.size(), 48u);
  EXPECT_EQ(cellHeight(), 3);  // still the 100-row water screen
  EXPECT_EQ(start(), 0);
}

TEST_F(Effect, ANormalEndShowsPictureOneDoubledFromPageThreeWithTheTiledPalette) {
  fx.recorder.keepDac = true;
  runtime::MemoryMark before = part.rt.markMemory();
  part.rt.stopKey = runtime::kStopNone;
  titleWater(part);
  const auto& frames = fx.recorder.frames;
  ASSERT_GE(frames.size(), 654u * 4);
  EXPECT_EQ(start(), 48000);
  EXPECT_EQ(cellHeight(), 1);
  EXPECT_EQ(part.rt.markMemory().low, before.low);
  EXPECT_EQ(part.rt.markMemory().high, before.high);
  // Page 3: picture 1 on two rows each, colour 0 moved to 8.
  const std::vector<uint8_t> pic = testing::titlePicture(1);
  const std::vector<uint8_t> shown = fx.page(48000);
  for (int r = 0; r < 200; ++r)
    for (int x = 0; x < 320; ++x) {
      uint8_t v = pic[(r / 2) * 320 + x];
      ASSERT_EQ(shown[r * 320 + x], v == 0 ? 8 : v) << x << "," << r;
    }
  // Pages 0 and 1 still hold the water pictures' colours.
  const std::vector<uint8_t> page1 = fx.page(8000, 8000);
  for (int i = 0; i < 32000; i += 13) EXPECT_EQ(page1[i] & 7, pic[i]);
  // The DAC: picture 1's eight colours in every group.
  std::vector<uint8_t> tiled(768);
  buildTiledPalette(tiled.data(), testing::titlePalette(1).data());
  EXPECT_EQ(fx.dac(), tiled);
  // While page 1 was still shown at the end, the water had faded to black
  // and the picture's colours stayed.
  size_t last = frames.size() - 1;
  while (last > 0 && frames[last].start == 48000) --last;
  ASSERT_EQ(frames[last].start, 8000);
  for (int g = 0; g < 32; ++g) {
    EXPECT_EQ(
        frames[last].dac[24 * g] | frames[last].dac[24 * g + 1] | frames[last].dac[24 * g + 2], 0)
        << g;
    EXPECT_EQ(frames[last].dac[24 * g + 3 * 5], testing::titlePalette(1)[15]) << g;
  }
}

TEST(TitleWaterFailures, MissingFilesAndMemoryEndThroughPanic) {
  using testing::Members;
  Members noPalette = testing::introMembers();
  noPalette.erase(noPalette.begin() + 3);  // PRESEN01.PAL
  Members noPicture = testing::introMembers();
  noPicture.erase(noPicture.begin());  // PRESEN00.PIX
  Members emptyPicture = testing::introMembers();
  emptyPicture[2].bytes.clear();  // PRESEN01.PIX of 0 bytes
  pc::MachineConfig small;        // room for the image buffers but not the water
  small.extendedMemory = 3 * 65536 + 40000;
  small.lowMemoryLimit = 20000;
  pc::MachineConfig tiny;  // not even the image buffers
  tiny.extendedMemory = 2 * 65536;
  tiny.lowMemoryLimit = 20000;
  const struct {
    const char* what;
    Members members;
    pc::MachineConfig config;
    const char* message;
  } cases[] = {
      {"no palette", noPalette, {}, "File error at ONDAS.\n\r"},
      {"no picture", noPicture, {}, "File error at ONDAS.\n\r"},
      {"empty picture", emptyPicture, {}, "File error at ONDAS.\n\r"},
      {"no room for the water", testing::introMembers(), small, "Insufficient memory at ONDAS.\n"},
      {"no room for the images", testing::introMembers(), tiny,
       "Error de memoria en imagebuf.\r\n"},
  };
  for (const auto& c : cases) {
    IntroFixture fx(c.members, c.config);
    pc::ExecResult result = fx.runIntro();
    std::string out = fx.f.output.out;
    EXPECT_EQ(result.status, 1) << c.what;
    auto panics = fx.f.trace.events("panic");
    ASSERT_EQ(panics.size(), 1u) << c.what;
    EXPECT_NE(out.find(runtime::kPanicBanner), std::string::npos) << c.what;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    EXPECT_EQ(fx.m().vga().mode(), 3) << c.what;
  }
}

}  // namespace
}  // namespace intro
