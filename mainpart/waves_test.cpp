#include "mainpart/waves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "mainpart/effect_fixture_testing.h"
#include "runtime/fake_player_testing.h"
#include "runtime/player_block.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::HandArchive;
using testing::EffectFixture;

// A picture whose band pixels tell their own row, a map whose every entry
// is its own position in the quarter (mod 128) and calm heights.
std::vector<uint8_t> bandPicture() {
  std::vector<uint8_t> p = testing::testPicture(3);
  for (int y = kWavesBandTop; y < 200; ++y)
    for (int x = 0; x < 320; ++x) p[size_t(y * 320 + x)] = uint8_t(y);
  return p;
}
std::vector<uint8_t> calmHeights() { return std::vector<uint8_t>(kWavesHeightBytes, 100); }
std::vector<uint8_t> rollingHeights() {
  std::vector<uint8_t> h(kWavesHeightBytes);
  for (uint32_t i = 0; i < kWavesHeightBytes; ++i) h[i] = uint8_t(60 + (i * 13 + i / 128) % 80);
  return h;
}
std::vector<uint8_t> testMap() {
  std::vector<uint8_t> m(kWavesMapBytes);
  for (uint32_t i = 0; i < kWavesMapBytes; ++i) m[i] = uint8_t((i * 5 + i / 160) % 128);
  return m;
}

std::vector<HandArchive::Member> wavesMembers(std::vector<uint8_t> heights) {
  return {{"WAVHS.DAT", std::move(heights)},
          {"WAVTEX.PIX", bandPicture()},
          {"WAVMAP.DAT", testMap()},
          {"WAVTEX.PAL", testing::testPalette(9)}};
}

long whites(const std::vector<uint8_t>& dac) { return std::count(dac.begin(), dac.end(), 63); }

uint8_t mapAt(const std::vector<uint8_t>& columns, int x, int j) {
  return columns[size_t(x * 128 + 2 * j + 1)];
}

TEST(WaveColumns, ColoursFromTheBandAndTheMapMirroredAboutTheMiddle) {
  std::vector<uint8_t> picture = bandPicture();
  for (int x = 0; x < 320; ++x) picture[size_t(199 * 320 + x)] = uint8_t(x % 200);
  std::vector<uint8_t> map = testMap(), columns(kWavesColumnBytes, 0xEE);
  buildWaveColumns(picture.data(), map.data(), columns.data());
  for (int x : {0, 1, 159, 160, 318, 319}) {
    EXPECT_EQ(columns[size_t(x * 128)], uint8_t(x % 200)) << x;  // sample 0 is row 199
    for (int j = 1; j < 64; ++j) ASSERT_EQ(columns[size_t(x * 128 + 2 * j)], 199 - j) << x;
  }
  for (int x = 0; x < 160; ++x)
    for (int j = 0; j < 32; ++j) {
      uint8_t v = map[size_t((31 - j) * 160 + (159 - x))];
      ASSERT_EQ(mapAt(columns, x, j), v) << x << " " << j;
      ASSERT_EQ(mapAt(columns, 319 - x, j), v) << x << " " << j;
      ASSERT_EQ(mapAt(columns, x, 63 - j), v) << x << " " << j;
      ASSERT_EQ(mapAt(columns, 319 - x, 63 - j), v) << x << " " << j;
    }
  // The middle column and row pairs meet on the quarter's first entry.
  EXPECT_EQ(mapAt(columns, 160, 10), mapAt(columns, 159, 10));
  EXPECT_EQ(mapAt(columns, 40, 32), mapAt(columns, 40, 31));
  EXPECT_EQ(mapAt(columns, 159, 31), map[0]);
  EXPECT_EQ(std::count(columns.begin(), columns.end(), 0xEE), 0);
}

TEST(WaveHeights, ScaledAboutTheRestLevelBySquaredCosine) {
  runtime::CosTable cos;
  runtime::buildCosTable(cos);
  std::vector<uint8_t> row(128);
  for (int i = 0; i < 128; ++i) row[size_t(i)] = uint8_t(i * 2);
  std::vector<uint8_t> out(128);
  struct Case {
    uint16_t angle;
    int i;
    uint8_t expected;
  } cases[] = {
      {0, 22, 44},       {0, 78, 156},        // K = 1: unchanged
      {0x4000, 22, 100}, {0x4000, 127, 100},  // a quarter turn: calm
      {0x2000, 22, 72},  {0x2000, 78, 128},   // K = 1/2
      {0x2000, 0, 50},   {0x2000, 49, 99},    // -2 * 1/2 = -1 exactly
      {0x2000, 51, 101}, {0xC000, 127, 100},  // three quarters: calm again
      {48510, 22, 99},                        // K about 0.004: -56 floors to -1
  };
  for (const Case& c : cases) {
    scaleWaveHeights(cos, row.data(), c.angle, out.data());
    EXPECT_EQ(out[size_t(c.i)], c.expected) << c.angle << " " << c.i;
  }
}

// Band drawing on a plane-separated page that starts filled with 0xAA.
class WaveBand : public ::testing::Test {
 protected:
  WaveBand() : columns(kWavesColumnBytes), planes(64000, 0xAA), heights(128, 100) {
    for (int x = 0; x < 320; ++x)
      for (int j = 0; j < 64; ++j) {
        columns[size_t(x * 128 + 2 * j)] = uint8_t(j + 1);  // colour: sample + 1
        columns[size_t(x * 128 + 2 * j + 1)] = uint8_t(j);  // ring: the sample
      }
  }
  uint8_t at(int x, int y) const { return planes[size_t((x & 3) * 16000 + y * 80 + (x >> 2))]; }
  void draw() { drawWaveBand(columns.data(), heights.data(), planes.data()); }
  std::vector<uint8_t> columns, planes, heights;
};

TEST_F(WaveBand, CalmHeightsShowEverySampleOnItsOwnRowAndNothingAbove) {
  draw();
  for (int x : {0, 1, 2, 3, 200, 319}) {
    for (int j = 0; j < 64; ++j) ASSERT_EQ(at(x, 199 - j), j + 1) << x << " " << j;
    EXPECT_EQ(at(x, 135), 0xAA);
  }
}

TEST_F(WaveBand, LiftsLowerAndHiddenSamples) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint8_t>> rings;  // ring, height
    std::vector<std::pair<int, uint8_t>> rows;   // row, colour expected
  } cases[] = {
      {"sample 0 lifted by 3: four rows of it, and it hides samples 1 to 3",
       {{0, 97}},
       {{199, 1}, {196, 1}, {195, 5}, {136, 64}, {135, 0xAA}}},
      {"a sample at the budget is not drawn, the next one draws two rows",
       {{1, 101}},
       {{199, 1}, {198, 3}, {197, 3}, {196, 4}, {136, 64}, {135, 0xAA}}},
      {"a sample far above the budget only raises it by one",
       {{1, 120}},
       {{199, 1}, {198, 3}, {197, 3}, {136, 64}, {135, 0xAA}}},
      {"a lowered last sample leaves the row above the band as it was",
       {{63, 101}},
       {{137, 63}, {136, 0xAA}}},
      {"a deep trough in front hides everything behind it",
       {{0, 0}},
       {{199, 1}, {99, 1}, {98, 0xAA}}},
  };
  for (const Case& c : cases) {
    std::fill(planes.begin(), planes.end(), 0xAA);
    std::fill(heights.begin(), heights.end(), 100);
    for (auto [ring, h] : c.rings) heights[size_t(ring)] = h;
    draw();
    for (auto [row, colour] : c.rows) EXPECT_EQ(at(7, row), colour) << c.what << " row " << row;
  }
  // The highest a column can reach: 101 rows for the first sample and one
  // for each of the other 63 (row 36).
  std::fill(planes.begin(), planes.end(), 0xAA);
  std::fill(heights.begin(), heights.end(), 0);
  draw();
  EXPECT_EQ(at(7, 99), 1);
  EXPECT_EQ(at(7, 98), 2);
  EXPECT_EQ(at(7, 36), 64);
  EXPECT_EQ(at(7, 35), 0xAA);
}

// Set-up and run on the deterministic machine with a player whose mark 0Fh
// is already set.
struct WavesRunFixture {
  explicit WavesRunFixture(std::vector<uint8_t> heights = rollingHeights())
      : fx(wavesMembers(std::move(heights))), player(*fx.f.machine) {
    fx.rt().player.findPlayer();  // the player came after the start-up
    player.set(runtime::kBlockMarks + kWavesStartMark, 1);
    before = fx.rt().markMemory();
  }
  std::vector<uint8_t> dac() {
    std::vector<uint8_t> d(768);
    fx.m().vga().dac(d.data());
    return d;
  }
  EffectFixture fx;
  FakePlayer player;
  runtime::MemoryMark before;
};

void expectReleased(WavesRunFixture& w) {
  EXPECT_EQ(w.fx.rt().markMemory().low, w.before.low);
  EXPECT_EQ(w.fx.rt().markMemory().high, w.before.high);
}

TEST(Waves, WholeRunEndsWhiteWithTheBandOnScreenAndMemoryReleased) {
  WavesRunFixture w;
  wavesSetUp(*w.fx.part);
  // Mark 0Fh already set: back as soon as the files are in, the set-up
  // keeps its memory for the run.
  EXPECT_LT(w.fx.recorder.frames.size(), 5u);
  EXPECT_NE(w.fx.rt().markMemory().high, w.before.high);
  size_t start = w.fx.recorder.frames.size();
  wavesRun(*w.fx.part);
  size_t frames = w.fx.recorder.frames.size() - start;
  // 110 scroll-out, 60 scroll-in, 210 + 256 wave frames, 64 of fade: about 700.
  EXPECT_GT(frames, 690u);
  EXPECT_LT(frames, 720u);
  EXPECT_EQ(whites(w.dac()), 768) << "white";
  std::vector<uint8_t> shared(w.fx.part->palette.begin(), w.fx.part->palette.end());
  EXPECT_EQ(std::count(shared.begin(), shared.end(), 63), 768);
  expectReleased(w);
  // The display shows one of the three pages: the picture above the band,
  // 200 rows a scan-line pair each.
  uint16_t shown = w.fx.recorder.frames.back().start;
  EXPECT_TRUE(shown == 0 || shown == 16000 || shown == 32000) << shown;
  EXPECT_EQ(w.fx.m().vga().crtcRegister(0x09) & 1, 1);
  std::vector<uint8_t> page = w.fx.page(shown), picture = bandPicture();
  EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + 136 * 320 - 320 * 40, page.begin()));
  // The fade ran through the hook: somewhere on the way the DAC was
  // neither the picture's palette nor white.
  bool between = false;
  for (size_t i = start; i < w.fx.recorder.frames.size(); ++i) {
    const auto& d = w.fx.recorder.frames[i].dac;
    int white = int(std::count(d.begin(), d.end(), 63));
    if (d != testing::testPalette(9) && white > 12 && white < 700) between = true;
  }
  EXPECT_TRUE(between);
}

TEST(Waves, CalmHeightsLeaveTheBandAsThePictureHasIt) {
  WavesRunFixture w(calmHeights());
  wavesSetUp(*w.fx.part);
  // Space once the waves run at full height: the last page drawn is the
  // picture itself.
  w.fx.recorder.keys[w.fx.recorder.frames.size() + 110 + 5 + 60 + 120] = testing::kSpace;
  wavesRun(*w.fx.part);
  uint16_t shown = w.fx.recorder.frames.back().start;
  EXPECT_EQ(w.fx.page(shown), bandPicture());
}

TEST(Waves, SpaceDuringTheWavesWhitensAtOnceWithoutAFade) {
  WavesRunFixture w;
  wavesSetUp(*w.fx.part);
  size_t start = w.fx.recorder.frames.size();
  w.fx.recorder.keys[start + 110 + 5 + 60 + 300] = testing::kSpace;  // in the decay
  wavesRun(*w.fx.part);
  EXPECT_EQ(w.fx.rt().stopKey, runtime::kStopSpace);
  size_t end = w.fx.recorder.frames.size();
  EXPECT_LT(end - start, 110u + 5 + 60 + 300 + 5);
  // Up to the last frame the DAC held the waves palette, unfaded.
  EXPECT_EQ(w.fx.recorder.frames.back().dac, testing::testPalette(9));
  EXPECT_EQ(whites(w.dac()), 768);
  expectReleased(w);
  // The frame hook is the one the run found.
  w.fx.rt().waitFrames(3);
  EXPECT_EQ(whites(w.dac()), 768);
}

TEST(Waves, StopKeysInTheScrollsEndWhiteWithMemoryReleased) {
  struct Case {
    const char* what;
    size_t frame;
    uint8_t key;
  } cases[] = {{"Space in the scroll-out", 30, testing::kSpace},
               {"ESC in the scroll-out", 2, testing::kEsc},
               {"Space in the scroll-in", 110 + 5 + 20, testing::kSpace}};
  for (const Case& c : cases) {
    WavesRunFixture w;
    wavesSetUp(*w.fx.part);
    size_t start = w.fx.recorder.frames.size();
    w.fx.recorder.keys[start + c.frame] = c.key;
    wavesRun(*w.fx.part);
    EXPECT_EQ(w.fx.rt().stopKey, c.key) << c.what;
    EXPECT_LT(w.fx.recorder.frames.size() - start, c.frame + 80) << c.what;
    EXPECT_EQ(whites(w.dac()), 768) << c.what;
    // The waves picture went up even when the scroll-out was cut short.
    EXPECT_EQ(w.fx.page(48000), bandPicture()) << c.what;
    expectReleased(w);
  }
}

TEST(Waves, SetUpWaitsForTheMarkOrAKey) {
  WavesRunFixture w;
  w.player.set(runtime::kBlockMarks + kWavesStartMark, 0);
  size_t start = w.fx.recorder.frames.size();
  w.fx.recorder.keys[start + 40] = testing::kSpace;
  wavesSetUp(*w.fx.part);
  EXPECT_GE(w.fx.recorder.frames.size() - start, 40u);
  EXPECT_LT(w.fx.recorder.frames.size() - start, 45u);
  EXPECT_EQ(w.fx.rt().stopKey, runtime::kStopSpace);
}

TEST(Waves, ShortOrMissingFilesPanicWithTheirMessages) {
  struct Case {
    const char* drop;
    size_t keep;  // bytes kept of the member
    const char* message;
  } cases[] = {{"WAVHS.DAT", 8191, "File 1 en WAV"},
               {"WAVTEX.PIX", 0, "File 2 en WAV"},
               {"WAVMAP.DAT", 5000, "File 3 en WAV"},
               {"WAVTEX.PAL", 767, "File 4 en WAV"}};
  for (const Case& c : cases) {
    std::vector<HandArchive::Member> members;
    for (auto& m : wavesMembers(rollingHeights())) {
      if (m.name == c.drop) {
        if (c.keep == 0) continue;
        m.bytes.resize(c.keep);
      }
      members.push_back(m);
    }
    EffectFixture fx(members);
    EXPECT_THROW(wavesSetUp(*fx.part), pc::ProgramExit) << c.drop;
    std::string out = fx.f.output.out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

TEST(Waves, WithoutRoomForThePicturePanicsWithItsMessage) {
  // Room for the first five buffers only.
  pc::MachineConfig config;
  config.extendedMemory = 0;
  config.lowMemoryLimit = 120000;
  EffectFixture fx(wavesMembers(rollingHeights()), config);
  EXPECT_THROW(wavesSetUp(*fx.part), pc::ProgramExit);
  std::string out = fx.f.output.out;
  EXPECT_NE(out.find("Memoria 5 en WAV"), std::string::npos) << out;
}

}  // namespace
}  // namespace mainpart
