#include "mainpart/morph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "mainpart/effect_fixture_testing.h"
#include "runtime/fake_player_testing.h"
#include "runtime/player_block.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::HandArchive;
using testing::EffectFixture;

// 256 distinct colours: red runs 0 ... 63 in each of four green rows.
std::vector<uint8_t> rampPalette() {
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 256; ++i) {
    p[size_t(i * 3)] = uint8_t(i % 64);
    p[size_t(i * 3 + 1)] = uint8_t((i / 64) * 16);
    p[size_t(i * 3 + 2)] = 0;
  }
  return p;
}

TEST(MorphHalfway, NearestToTheAverageLowestIndexOnTiesAndTheColourItselfOnTheDiagonal) {
  std::vector<uint8_t> p(768, 0);
  auto set = [&](int i, int r, int g, int b) {
    p[size_t(i * 3)] = uint8_t(r), p[size_t(i * 3 + 1)] = uint8_t(g),
                 p[size_t(i * 3 + 2)] = uint8_t(b);
  };
  for (int i = 0; i < 256; ++i) set(i, 60, 60, 60);  // far from everything below
  set(1, 0, 0, 0);
  set(2, 20, 0, 0);
  set(3, 9, 0, 0);  // average of 1 and 2 is 10: 3 and 4 both 1 away
  set(4, 11, 0, 0);
  set(5, 20, 0, 0);  // the same colour as 2
  std::vector<uint8_t> h(65536, 0xEE);
  buildHalfwayTable(p.data(), h.data());
  EXPECT_EQ(h[1 * 256 + 2], 3);
  EXPECT_EQ(h[2 * 256 + 1], 3);
  EXPECT_EQ(h[5 * 256 + 5], 5) << "the diagonal keeps the index even with a twin";
  EXPECT_EQ(h[2 * 256 + 5], 2) << "the twin's average is the first of the two";
  EXPECT_EQ(h[0], 0);
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) ASSERT_EQ(h[size_t(i * 256 + j)], h[size_t(j * 256 + i)]);
}

TEST(MorphBlendTables, WeightOfTheHighByteColourIsStepPlusOneOver32) {
  std::vector<uint8_t> p = rampPalette();
  std::vector<std::vector<uint8_t>> t(16, std::vector<uint8_t>(65536));
  std::array<uint8_t*, 16> tables;
  for (int k = 0; k < 16; ++k) tables[size_t(k)] = t[size_t(k)].data();
  buildHalfwayTable(p.data(), tables[15]);
  deriveBlendTables(tables);
  // Bright red (63) over black (0) in the first row: red of t_k about
  // 63 (k + 1) / 32, each step rounding through the half-way table.
  for (int k = 0; k < 16; ++k) {
    int red = p[size_t(t[size_t(k)][63 * 256 + 0] * 3)];
    EXPECT_NEAR(red, 63 * (k + 1) / 32.0, 3.0) << "t" << k;
    EXPECT_EQ(p[size_t(t[size_t(k)][63 * 256] * 3 + 1)], 0) << "t" << k;
  }
  for (int k = 0; k < 16; ++k)
    for (int c : {0, 7, 130, 255}) EXPECT_EQ(t[size_t(k)][size_t(c * 257)], c) << "t" << k;
}

TEST(MorphMesh, FortyPointsWhateverTheCountAndTheInBetweenWeights) {
  uint8_t file[81];
  file[0] = 3;  // not 40: still 40 points
  for (int i = 0; i < 40; ++i) file[1 + 2 * i] = uint8_t(1 + i), file[2 + 2 * i] = uint8_t(201 - i);
  int32_t points[80];
  std::fill(std::begin(points), std::end(points), -7);
  readMeshFile(file, points);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(points[2 * i], i);
    EXPECT_EQ(points[2 * i + 1], 200 - i);
  }
  int32_t a[80] = {}, b[80], m[80];
  std::fill(std::begin(b), std::end(b), 232);
  inBetweenMesh(a, b, 0, m);
  EXPECT_EQ(m[0], 232 * 2 / 33);
  inBetweenMesh(a, b, 30, m);
  EXPECT_EQ(m[79], 232 * 32 / 33);
  inBetweenMesh(b, b, 17, m);
  EXPECT_EQ(m[5], 232 * 33 / 33) << "no drift when both meshes agree";
}

// The 40 points of a plain face layout every portrait of the tests uses.
const int kLayout[40][2] = {
    {0, 0},     {232, 0},   {0, 200},   {232, 200}, {116, 0},   {70, 40},  {116, 24},  {162, 40},
    {100, 50},  {132, 50},  {80, 75},   {152, 75},  {70, 100},  {95, 88},  {137, 88},  {162, 100},
    {104, 128}, {45, 65},   {70, 125},  {162, 125}, {187, 65},  {96, 150}, {136, 150}, {80, 150},
    {152, 150}, {30, 95},   {102, 178}, {130, 178}, {202, 95},  {60, 160}, {172, 160}, {0, 120},
    {30, 140},  {202, 140}, {232, 120}, {116, 188}, {116, 200}, {85, 175}, {147, 175}, {126, 126},
};

// Portrait n is all colour 10 + n, its name panel all colour 20 + n.
std::vector<HandArchive::Member> morphMembers(bool meshes) {
  std::vector<HandArchive::Member> members = {{"FOTO0.PAL", rampPalette()}};
  for (int n = 0; n < 8; ++n) {
    std::string d(1, char('0' + n));
    members.push_back({"FOTO" + d + ".PIX", std::vector<uint8_t>(46400, uint8_t(10 + n))});
    members.push_back({"NAME" + d + ".PIX", std::vector<uint8_t>(17600, uint8_t(20 + n))});
    if (!meshes) continue;
    std::vector<uint8_t> net(81, 40);
    for (int i = 0; i < 40; ++i)
      net[size_t(1 + 2 * i)] = uint8_t(kLayout[i][0] + 1),
                         net[size_t(2 + 2 * i)] = uint8_t(kLayout[i][1] + 1);
    members.push_back({"FOTO" + d + ".NET", net});
  }
  return members;
}

// Records, after every frame, the colour at the top-left of the portrait
// and of the name area.
class Watch : public pc::FrameSink {
 public:
  Watch(pc::Machine& m, testing::Recorder& r) : m_(m), r_(r) {}
  void frame(const pc::FrameInfo& info) override {
    r_.frame(info);
    portrait.push_back(m_.vga().plane(0, 0));
    name.push_back(m_.vga().plane(0, 56));
  }
  std::vector<uint8_t> portrait, name;

 private:
  pc::Machine& m_;
  testing::Recorder& r_;
};

struct MorphFixture {
  explicit MorphFixture(bool meshes = true)
      : fx(morphMembers(meshes)), player(*fx.f.machine), watch(fx.m(), fx.recorder) {
    fx.rt().player.findPlayer();
    player.set(runtime::kBlockMarks + 0x15, 1);
    player.set(runtime::kBlockMarks + 0x16, 1);
    fx.m().setFrameSink(&watch);
    before = fx.rt().markMemory();
  }
  ~MorphFixture() { fx.m().setFrameSink(nullptr); }
  void expectReleased() {
    EXPECT_EQ(fx.rt().markMemory().low, before.low);
    EXPECT_EQ(fx.rt().markMemory().high, before.high);
  }
  // The distinct name panels in the order they were completed on screen.
  std::vector<int> namesShown(size_t from) {
    std::vector<int> order;
    for (size_t i = from; i < watch.name.size(); ++i) {
      int n = watch.name[i] - 20;
      if (n >= 0 && n < 8 && (order.empty() || order.back() != n)) order.push_back(n);
    }
    return order;
  }
  EffectFixture fx;
  FakePlayer player;
  Watch watch;
  runtime::MemoryMark before;
};

TEST(Morph, EveryPortraitOnceZeroLastAndTheMemoryReleased) {
  MorphFixture f;
  morphSetUp(*f.fx.part);
  EXPECT_EQ(f.fx.recorder.frames.back().start, 0);
  EXPECT_NE(f.fx.rt().markMemory().high, f.before.high) << "the records stay for the run";
  // The half-way table was computed from the photo palette (no FOTOS.XPL).
  std::vector<uint8_t> h(65536);
  buildHalfwayTable(rampPalette().data(), h.data());
  EXPECT_EQ(0, std::memcmp(f.fx.rt().ram(f.fx.part->morph.tables[15], 65536), h.data(), 65536));

  // ... and stored beside the show, so the next run loads it.
  std::vector<uint8_t> stored(65536);
  EXPECT_EQ(f.fx.rt().loadFile("FOTOS.XPL", stored.data(), 65536), 65536u);
  EXPECT_EQ(stored, h);

  size_t start = f.watch.name.size();
  morphRun(*f.fx.part);
  std::vector<int> order = f.namesShown(start);
  ASSERT_EQ(order.size(), 8u);
  EXPECT_NE(order.front(), 0);
  EXPECT_EQ(order.back(), 0);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // Seven periods of 260 frames after the first 190 (a morph here fits
  // in one).
  size_t frames = f.watch.name.size() - start;
  EXPECT_GE(frames, 190u + 6 * 260);
  EXPECT_LT(frames, 190u + 7 * 260 + 40);
  EXPECT_EQ(f.watch.portrait.back(), 10) << "portrait 0 stays on screen";
  std::vector<uint8_t> dac(768);
  f.fx.m().vga().dac(dac.data());
  EXPECT_EQ(dac, rampPalette()) << "faded in from white to the photo palette";
  f.expectReleased();
}

TEST(Morph, SpaceInTheFirstHoldEndsWithoutAMorph) {
  MorphFixture f;
  morphSetUp(*f.fx.part);
  size_t start = f.watch.name.size();
  f.fx.recorder.keys[f.fx.recorder.frames.size() + 100] = testing::kSpace;
  morphRun(*f.fx.part);
  EXPECT_EQ(f.fx.rt().stopKey, runtime::kStopSpace);
  EXPECT_EQ(f.namesShown(start).size(), 1u);
  EXPECT_LT(f.watch.name.size() - start, 120u);
  f.expectReleased();
}

TEST(Morph, UncoveredPixelsShowColour81DuringAMorph) {
  MorphFixture f(false);  // no meshes: every point at (-1, -1), nothing covered
  morphSetUp(*f.fx.part);
  size_t start = f.watch.portrait.size();
  f.fx.recorder.keys[f.fx.recorder.frames.size() + 200] = testing::kSpace;  // in the first morph
  morphRun(*f.fx.part);
  bool uncovered = false;
  for (size_t i = start; i < f.watch.portrait.size(); ++i) uncovered |= f.watch.portrait[i] == 81;
  EXPECT_TRUE(uncovered);
  f.expectReleased();
}

// Each pass of the scroll-in sets the start address, polls the player twice
// and waits for the retrace; the two polls take longer than the retrace
// lasts, so the picture rises one step a frame: 86 frames.
TEST(Morph, ScrollInShowsEveryRowOfItsStepsOneAFrame) {
  std::vector<int> rows;
  for (int v = 1200; v > 0; v = ((v - 1) * 24) / 25) rows.push_back(v / 3);
  ASSERT_EQ(rows.size(), 86u);
  ASSERT_EQ(std::vector<int>(rows.begin(), rows.begin() + 10),
            (std::vector<int>{400, 383, 368, 352, 338, 324, 310, 297, 285, 273}));
  ASSERT_EQ(std::vector<int>(rows.end() - 10, rows.end()),
            (std::vector<int>{6, 6, 5, 4, 4, 3, 2, 2, 1, 0}));
  MorphFixture f;
  morphSetUp(*f.fx.part);
  const auto& frames = f.fx.recorder.frames;
  // The picture waits below the screen (row 400) until the scroll begins.
  size_t last400 = 0;
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].start == 32000) last400 = i;
  ASSERT_GT(last400, 0u);
  ASSERT_GE(frames.size(), last400 + 86);
  std::vector<int> shown;
  for (size_t i = last400; i < last400 + 86; ++i) shown.push_back(frames[i].start / 80);
  EXPECT_EQ(shown, rows);
  EXPECT_EQ(frames[last400 + 86].start, 0) << "it stays at the top";
}

TEST(Morph, EscInTheScrollInStillLoadsEverythingAndEndsAtStartZero) {
  MorphFixture f;
  f.fx.recorder.keys[f.fx.recorder.frames.size() + 10] = testing::kEsc;
  morphSetUp(*f.fx.part);
  EXPECT_EQ(f.fx.rt().stopKey, runtime::kStopEsc);
  EXPECT_LT(f.fx.recorder.frames.size(), 40u) << "the scroll ended early";
  EXPECT_EQ(f.fx.m().vga().crtcRegister(0x0C), 0);
  EXPECT_EQ(f.fx.m().vga().crtcRegister(0x0D), 0);
  const uint8_t* texture = f.fx.rt().ram(f.fx.part->morph.texture[7], kMorphTextureBytes);
  EXPECT_EQ(texture[199 * 256 + 232], 17) << "the last column repeated";
  EXPECT_EQ(texture[199 * 256 + 233], 0);
  morphRun(*f.fx.part);  // ends at once, releasing the records
  f.expectReleased();
}

TEST(Morph, WithoutRoomTheSetUpPanicsWithTheMessageOfWhatDidNotFit) {
  struct Case {
    uint32_t extended;
    const char* message;
  };
  // 1 MB: the blend tables do not fit; 1.5 MB: they do, the portraits not.
  for (Case c : {Case{1u << 20, "Memory at MORPH_Do"}, Case{3u << 19, "Memory 2 at MORPH_Do"}}) {
    pc::MachineConfig config;
    config.extendedMemory = c.extended;
    config.lowMemoryLimit = 120000;
    EffectFixture fx(morphMembers(true), config);
    EXPECT_THROW(morphSetUp(*fx.part), pc::ProgramExit) << c.message;
    std::string out = fx.f.output.out;
    EXPECT_NE(out.find(std::string(c.message) + "\n\r"), std::string::npos) << out;
    if (std::string(c.message) == "Memory 2 at MORPH_Do") {
      EXPECT_EQ(out.find("Memory at MORPH_Do"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace mainpart
