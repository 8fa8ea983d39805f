// The generated dancer (D0.FIG from build/game/lumenf.exe) on the stage, moved
// by the effect's own springs, points and music reaction while a stand-in
// player plays the dancer's groove: kick on every beat, claps between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "mainpart/rubber.h"
#include "runtime/fake_player_testing.h"
#include "runtime/machine_fixture_testing.h"

namespace mainpart {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t kPixel = 65536;
constexpr int kLeftFoot = 20, kRightFoot = 21, kLeftWrist = 9, kHead = 0;

Bytes gameArchive() {
  const char* build = std::getenv("LUMENF_BUILD_DIR");
  if (build == nullptr) return {};
  std::ifstream in(std::filesystem::path(build) / "game" / "lumenf.exe", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The figure file's springs and points, as the effect loads them.
struct Dancer {
  std::vector<RubberSpringType> types;
  std::vector<RubberPoint> points;
  std::vector<RubberSpring> springs;
  std::vector<uint32_t> triangles;
  RubberFigure figure;
  bool read(const Bytes& f) {
    auto i32 = [&](size_t at) {
      int32_t v = 0;
      if (at + 4 <= f.size()) std::memcpy(&v, f.data() + at, 4);
      return v;
    };
    uint32_t p = uint32_t(i32(0)), n = uint32_t(i32(4)), s = uint32_t(i32(8));
    if (p > 16 || n > 256 || s > 1024 || f.size() < 12 + 16 * size_t(p + n + s)) return false;
    types.resize(p);
    points.resize(n);
    springs.resize(s);
    std::memcpy(types.data(), f.data() + 12, 16 * p);
    std::memcpy(points.data(), f.data() + 12 + 16 * p, 16 * n);
    std::memcpy(springs.data(), f.data() + 12 + 16 * (p + n), 16 * s);
    for (const RubberSpring& k : springs)
      if (k.a >= n || k.b >= n || k.type >= p) return false;
    size_t at = 12 + 16 * size_t(p + n + s);
    if (i32(at) <= 0) return false;  // no texture, no triangles
    at += 8 + 4 * size_t(n);
    uint32_t t = uint32_t(i32(at));
    if (t > 1024 || f.size() < at + 4 + 12 * size_t(t)) return false;
    triangles.resize(3 * size_t(t));
    std::memcpy(triangles.data(), f.data() + at + 4, 12 * size_t(t));
    for (uint32_t k : triangles)
      if (k >= n) return false;
    figure.n = n;
    figure.s = s;
    figure.p = p;
    figure.types = types.data();
    figure.points = points.data();
    figure.springs = springs.data();
    return true;
  }
  int32_t lowest(int except1, int except2) const {
    int32_t y = INT32_MIN;
    for (size_t i = 0; i < points.size(); ++i)
      if (int(i) != except1 && int(i) != except2) y = std::max(y, points[i].y);
    return y;
  }
  // Triangles turned clockwise on the screen, which the effect leaves out.
  int turned() const {
    int count = 0;
    for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
      const RubberPoint &a = points[triangles[k]], &b = points[triangles[k + 1]],
                        &c = points[triangles[k + 2]];
      int64_t cross = int64_t(b.x - a.x) * (c.y - a.y) - int64_t(b.y - a.y) * (c.x - a.x);
      if (cross > 0) ++count;
    }
    return count;
  }
  int intact() const {
    return int(std::count_if(springs.begin(), springs.end(),
                             [](const RubberSpring& k) { return k.state != 0; }));
  }
};

class RubberDancer : public ::testing::Test {
 protected:
  void SetUp() override {
    Bytes archive = gameArchive();
    if (archive.empty()) GTEST_SKIP() << "no generated game folder (LUMENF_BUILD_DIR)";
    f.putGameFile("lumenf.exe", archive);
    player = std::make_unique<runtime::testing::FakePlayer>(*f.machine);
    link = std::make_unique<runtime::PlayerAccess>(*f.machine);
    ASSERT_TRUE(link->findPlayer());
    part = std::make_unique<MainPart>(*f.machine);
    part->rt.startUp();
    int h = part->rt.archive.openMember("d0.fig");
    ASSERT_NE(h, 0) << "D0.FIG is not in the archive";
    Bytes file;
    uint8_t chunk[4096];
    while (uint32_t got = part->rt.files.read(h, chunk, sizeof chunk))
      file.insert(file.end(), chunk, chunk + got);
    part->rt.archive.closeMember(h);
    ASSERT_TRUE(dancer.read(file)) << "D0.FIG's header or springs";
    player->set(runtime::kBlockChannels, 8);
  }
  // The groove at 125 BPM, six ticks a row: 67.3 simulation steps a row,
  // a kick (instrument 8) on every fourth row, claps (19) on rows 4, 7, 12
  // and 14 of each 16.
  void musicAt(uint32_t step) {
    uint32_t row = uint32_t(uint64_t(step) * 50 / (6 * 8 * 70));
    uint32_t position = 40 * 64 + row;
    player->set(runtime::kBlockOrder, uint8_t(position >> 6));
    player->set(runtime::kBlockRow, uint8_t(position & 63));
    if (row == lastRow) return;
    lastRow = row;
    if (row % 4 == 0) note(0, 8);
    if (row % 16 == 4 || row % 16 == 7 || row % 16 == 12 || row % 16 == 14) note(1, 19);
  }
  void note(int ch, uint8_t instrument) {
    player->set(runtime::kBlockNoteFlags + uint32_t(ch), 1);
    player->set(runtime::kBlockInstruments + 4 * uint32_t(ch), instrument);
  }
  // Eight steps a frame, as the effect runs them, from the stage change on.
  void frames(int count) {
    for (int i = 0; i < 8 * count; ++i, ++steps) {
      musicAt(steps);
      musicReaction(music, *link, dancer.figure, world, steps);
      for (int foot : {0, 1})
        if (dancer.points[size_t(kLeftFoot + foot)].y == world.bottom) onFloor[foot] = true;
      stepSprings(dancer.figure, table);
      stepPoints(dancer.figure, world);
    }
  }
  void start() {
    musicAt(0);
    startMusicReaction(music, link->position());
  }

  runtime::testing::MachineFixture f;
  std::unique_ptr<runtime::testing::FakePlayer> player;
  std::unique_ptr<runtime::PlayerAccess> link;
  std::unique_ptr<MainPart> part;
  Dancer dancer;
  const RubberLengthTable table = rubberLengthTable();
  RubberWorld world{-64 * kPixel, -27 * kPixel, 65 * kPixel, 72 * kPixel, 15, 8, 5};
  RubberMusic music;
  uint32_t steps = 0, lastRow = ~0u;
  bool onFloor[2] = {false, false};  // each foot has stood on the floor
};

TEST_F(RubberDancer, FeetAreItsLowestPointsAndLandOnTheFloorWithinAHundredFrames) {
  ASSERT_EQ(dancer.points.size(), 35u);
  const int32_t others = dancer.lowest(kLeftFoot, kRightFoot);
  EXPECT_GT(dancer.points[kLeftFoot].y, others);
  EXPECT_GT(dancer.points[kRightFoot].y, others);
  EXPECT_LT(dancer.points[kLeftFoot].x, dancer.points[kRightFoot].x) << "20 left, 21 right";
  EXPECT_LT(dancer.points[kLeftFoot].y, world.bottom) << "she starts above the floor";
  start();
  int landed = -1;
  for (int frame = 1; frame <= 100 && landed < 0; ++frame) {
    frames(1);
    if (onFloor[0] && onFloor[1]) landed = frame;
  }
  EXPECT_GT(landed, 0) << "the feet have not touched the floor after 100 frames";
}

// Over the dancer's 1120 frames on the stage the kicks move her arms and
// feet by many pixels while she keeps her shape: every spring whole, hardly
// a triangle turned over (the effect leaves those out), her head above her
// hips.
TEST_F(RubberDancer, TheMusicMakesHerDanceAndSheKeepsHerShape) {
  start();
  frames(100);
  int32_t lowWrist = INT32_MAX, highWrist = INT32_MIN, feetSpread = 0, narrowest = INT32_MAX;
  int turnedMost = 0;
  for (int frame = 100; frame < 1120; ++frame) {
    frames(1);
    const auto& p = dancer.points;
    int32_t wrist = p[kLeftWrist].y - p[kHead].y;
    lowWrist = std::min(lowWrist, wrist);
    highWrist = std::max(highWrist, wrist);
    int32_t spread = p[kRightFoot].x - p[kLeftFoot].x;
    feetSpread = std::max(feetSpread, spread);
    narrowest = std::min(narrowest, spread);
    turnedMost = std::max(turnedMost, dancer.turned());
  }
  EXPECT_EQ(dancer.intact(), int(dancer.springs.size())) << "springs broke";
  EXPECT_LE(turnedMost, 3) << "of " << dancer.triangles.size() / 3 << " triangles turned over";
  EXPECT_GT(highWrist - lowWrist, 8 * kPixel) << "the arms hardly move";
  EXPECT_GT(feetSpread - narrowest, 3 * kPixel) << "the feet hardly move";
}

}  // namespace
}  // namespace mainpart
