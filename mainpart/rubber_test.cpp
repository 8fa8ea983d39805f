#include "mainpart/rubber.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mainpart/effect_fixture_testing.h"
#include "runtime/fake_player_testing.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::HandArchive;
using runtime::testing::MachineFixture;

constexpr int32_t kPixel = 65536;

// Two points joined by one spring of the given type.
struct Pair {
  std::array<RubberPoint, 2> points{};
  RubberSpring spring{65536, 0, 1, 0};
  RubberSpringType type{};
  RubberFigure figure;
  Pair(int32_t dx, int32_t dy, RubberSpringType t) : type(t) {
    points[1] = {dx, dy, 0, 0};
    figure.n = 2;
    figure.s = 1;
    figure.p = 1;
    figure.points = points.data();
    figure.springs = &spring;
    figure.types = &type;
  }
};

TEST(RubberSprings, BreakAtTheirLimitOrBeyond32PixelsASideAndStayBroken) {
  const RubberLengthTable table = rubberLengthTable();
  struct Case {
    int32_t dx, dy, limit;
    bool breaks;
  } cases[] = {
      {29 * kPixel, 0, 2185, false},
      {30 * kPixel, 0, 2185, true},
      {0, -30 * kPixel, 2185, true},
      {31 * kPixel, 0, 2048, false},
      {32 * kPixel, 0, 2048, true},
      {33 * kPixel, 0, 0, true},
      {5 * kPixel, -33 * kPixel, 0, true},
      // A damaged file's negative limit: beyond 32 pixels it breaks all the
      // same (the step would divide by the reciprocal length, 0 there).
      {40 * kPixel, 0, -1, true},
      {23 * kPixel, 23 * kPixel, 2048, true},
      {22 * kPixel, 22 * kPixel, 2048, false},
  };
  for (const Case& c : cases) {
    Pair pair(c.dx, c.dy, {0, 0, 0, c.limit});
    stepSprings(pair.figure, table);
    EXPECT_EQ(pair.spring.state == 0, c.breaks) << c.dx / kPixel << "," << c.dy / kPixel;
    // Back at a short length a broken spring does nothing.
    pair.points[1] = {10 * kPixel, 0, 0, 0};
    pair.type = {-10 * 0xC00, 0, 0xC00, 0};
    stepSprings(pair.figure, table);
    if (c.breaks) {
      EXPECT_EQ(pair.spring.state, 0);
      EXPECT_EQ(pair.points[0].vx, 0);
    }
  }
}

TEST(RubberSprings, PullTogetherBeyondTheRestLengthAndPushApartInside) {
  const RubberLengthTable table = rubberLengthTable();
  RubberSpringType rest10{-10 * 0xC00, 0, 0xC00, 0};
  for (int length : {20, 5}) {
    Pair pair(length * kPixel, 0, rest10);
    stepSprings(pair.figure, table);
    // F = r a / 65536 + b = b (1 - 10 / length); Fx = dx F.
    if (length > 10) {
      EXPECT_GT(pair.points[0].vx, 0);
    } else {
      EXPECT_LT(pair.points[0].vx, 0);
    }
    EXPECT_EQ(pair.points[0].vx, -pair.points[1].vx);
    EXPECT_EQ(pair.points[0].vy, 0);
    EXPECT_EQ(uint32_t(pair.spring.state), table[size_t(2 * length)]);  // the new reciprocal
  }
  // The damping term works in unsigned 32-bit: a spring that got shorter
  // (r above the old state) by 1/65536 adds (65536 / r) * d >> 16.
  Pair pair(10 * kPixel, 0, {0, 0x40000, 0, 0});
  pair.spring.state = int32_t(table[20] - 1);
  stepSprings(pair.figure, table);
  uint32_t t = (1u << 16) / table[20];
  int32_t damp = int32_t((uint64_t(t) * 0x40000) >> 16);
  EXPECT_EQ(pair.points[0].vx, int32_t((int64_t(10 * kPixel) * damp) >> 16));
}

TEST(RubberPoints, BounceOffTheArenaWallsAndClampTheBoxToTheScreen) {
  RubberWorld w{-140 * kPixel, -47 * kPixel, 142 * kPixel, 84 * kPixel, 5, 31, 5};
  struct Case {
    RubberPoint in, out;
  } cases[] = {
      // The floor: y held there, vy up, vx up by 1/32.
      {{0, 90 * kPixel, 0x20000, 0x10000}, {0x21000, 84 * kPixel - 0x10004, 0x21000, -0x10004}},
      // The ceiling: vy down.
      {{0, -50 * kPixel, 0, -0x10000}, {0, -47 * kPixel + 0xFFFB, 0, 0xFFFB}},
      // A side: x held, vx reversed, vy slowed by 1/32 (of vy + g).
      {{150 * kPixel, 0, 0x10000, 0x20000},
       {142 * kPixel - 0xFFFF, 0x20005 - (0x20005 >> 5), -0xFFFF, 0x20005 - (0x20005 >> 5)}},
      // sf = 31 nudges a negative velocity by one unit.
      {{0, 0, -0x100, 0}, {-0xFF, 5, -0xFF, 5}},
  };
  for (const Case& c : cases) {
    RubberPoint p = c.in;
    RubberFigure f;
    f.n = 1;
    f.points = &p;
    stepPoints(f, w);
    EXPECT_EQ(p.x, c.out.x);
    EXPECT_EQ(p.y, c.out.y);
    EXPECT_EQ(p.vx, c.out.vx);
    EXPECT_EQ(p.vy, c.out.vy);
  }
  // Points beyond the screen's edges: the box stops at 0 ... 319, 0 ... 199.
  RubberWorld open{-1000 * kPixel, -1000 * kPixel, 1000 * kPixel, 1000 * kPixel, 0, 31, 5};
  std::array<RubberPoint, 2> far{
      {{-200 * kPixel, -150 * kPixel, 0, 0}, {300 * kPixel, 180 * kPixel, 0, 0}}};
  RubberFigure f;
  f.n = 2;
  f.points = far.data();
  stepPoints(f, open);
  EXPECT_EQ(f.box.left, 0);
  EXPECT_EQ(f.box.right, 319);
  EXPECT_EQ(f.box.top, 0);
  EXPECT_EQ(f.box.bottom, 199);
  // Inside: left and top round down (arithmetic shifts).
  std::array<RubberPoint, 1> one{{{-kPixel / 2, -kPixel / 2, 0, 0}}};
  f.n = 1;
  f.points = one.data();
  stepPoints(f, open);
  EXPECT_EQ(f.box.left, 159);
  EXPECT_EQ(f.box.right, 159);
  EXPECT_EQ(f.box.top, 99);
}

TEST(RubberRegions, CoverWholeEvenBytePairsAndRowsTopToBottomMinusOne) {
  struct Case {
    RubberBox box;
    RubberRegion region;
  } cases[] = {
      {{0, 0, 0, 1}, {0, 1, 0, 2}},
      {{7, 8, 10, 20}, {10, 20, 0, 4}},  // bytes 1 and 2: pairs 0-1 and 2-3
      {{8, 15, 5, 6}, {5, 6, 2, 4}},
      {{300, 319, 190, 199}, {190, 199, 74, 80}},
  };
  for (const Case& c : cases) {
    RubberRegion r = rubberRegion(c.box);
    EXPECT_EQ(r.top, c.region.top);
    EXPECT_EQ(r.bottom, c.region.bottom);
    EXPECT_EQ(r.first, c.region.first);
    EXPECT_EQ(r.last, c.region.last);
  }
  RubberBox u = boxUnion({10, 20, 30, 40}, {5, 15, 35, 50});
  EXPECT_EQ(u.left, 5);
  EXPECT_EQ(u.right, 20);
  EXPECT_EQ(u.top, 30);
  EXPECT_EQ(u.bottom, 50);
}

TEST(RubberDrawing, ATriangleTurnedClockwiseLeavesAHole) {
  std::array<RubberPoint, 3> pts{{{-10 * kPixel, -10 * kPixel, 0, 0},
                                  {-10 * kPixel, 10 * kPixel, 0, 0},
                                  {10 * kPixel, -10 * kPixel, 0, 0}}};
  std::array<RubberTexel, 3> tex{{{0, 0}, {0, 20}, {20, 0}}};
  std::vector<uint8_t> texture(65536, 0x77);
  for (bool turned : {false, true}) {
    std::array<uint32_t, 3> tri =
        turned ? std::array<uint32_t, 3>{0, 2, 1} : std::array<uint32_t, 3>{0, 1, 2};
    RubberFigure f;
    f.n = 3;
    f.t = 1;
    f.shown = 1;
    f.points = pts.data();
    f.texels = tex.data();
    f.triangles = tri.data();
    f.texture = texture.data();
    std::vector<uint8_t> target(64000, 0);
    Polygon poly;
    drawFigure(f, target.data(), poly);
    // Pixel (152, 92) lies inside: plane 0, row 92, byte 38.
    EXPECT_EQ(target[92 * 80 + 38], turned ? 0 : 0x77);
    // Nothing is drawn with no triangles shown (down to -4).
    f.shown = -4;
    std::vector<uint8_t> none(64000, 0);
    drawFigure(f, none.data(), poly);
    EXPECT_EQ(none, std::vector<uint8_t>(64000, 0));
  }
}

// The dancer's 35 points at rest, and a stand-in player found through the
// multiplex interrupt.
struct MusicRig {
  MusicRig() : player(*f.machine), link(*f.machine) {
    link.findPlayer();
    dancer.n = 35;
    dancer.points = points.data();
  }
  void at(uint16_t position) {
    player.set(runtime::kBlockOrder, uint8_t(position >> 6));
    player.set(runtime::kBlockRow, uint8_t(position & 63));
  }
  void note(int ch, uint8_t instrument) {
    player.set(runtime::kBlockChannels, 4);
    player.set(runtime::kBlockNoteFlags + uint32_t(ch), 1);
    player.set(runtime::kBlockInstruments + 4 * uint32_t(ch), instrument);
  }
  MachineFixture f;
  FakePlayer player;
  runtime::PlayerAccess link;
  std::array<RubberPoint, 35> points{};
  RubberFigure dancer;
  RubberWorld world{-64 * kPixel, -27 * kPixel, 65 * kPixel, 72 * kPixel, 15, 8, 5};
  RubberMusic music;
};

TEST(RubberMusic, KicksTheArmsOnEveryEighthRowButNotTwiceWithinTenSteps) {
  MusicRig rig;
  startMusicReaction(rig.music, 1 * 64 + 5);
  EXPECT_EQ(rig.music.nextBeat, 72u);
  rig.at(72);  // not past the beat yet
  musicReaction(rig.music, rig.link, rig.dancer, rig.world, 100);
  EXPECT_EQ(rig.points[10].vy, 0);
  rig.at(73);
  musicReaction(rig.music, rig.link, rig.dancer, rig.world, 100);
  EXPECT_EQ(rig.music.direction, -1);
  EXPECT_EQ(rig.points[10].vy, -0xC000);
  EXPECT_EQ(rig.points[31].vy, -0xC000);
  EXPECT_EQ(rig.points[9].vy, 0xC000);
  EXPECT_EQ(rig.points[32].vy, 0xC000);
  rig.at(81);  // the next beat 10 steps later: the direction turns, no kick
  musicReaction(rig.music, rig.link, rig.dancer, rig.world, 110);
  EXPECT_EQ(rig.music.direction, 1);
  EXPECT_EQ(rig.music.nextBeat, 88u);
  EXPECT_EQ(rig.points[10].vy, -0xC000);
  rig.at(89);
  musicReaction(rig.music, rig.link, rig.dancer, rig.world, 121);
  EXPECT_EQ(rig.points[10].vy, -0xC000 + -0xC000);  // direction -1 again
}

TEST(RubberMusic, InstrumentsKickFeetAndHandsAndTheFeetStickToTheFloor) {
  MusicRig rig;
  startMusicReaction(rig.music, 0);
  rig.at(0);
  rig.points[20].y = rig.world.bottom - 0x17FFF;
  rig.points[21].y = rig.world.bottom - 0x18000;
  rig.note(1, 8);
  rig.note(2, 19);
  musicReaction(rig.music, rig.link, rig.dancer, rig.world, 200);
  EXPECT_EQ(rig.points[20].y, rig.world.bottom);
  EXPECT_EQ(rig.points[21].y, rig.world.bottom - 0x18000);
  EXPECT_EQ(rig.points[21].vx, 0x10000);
  EXPECT_EQ(rig.points[20].vx, -0x10000);
  EXPECT_EQ(rig.points[34].vx, 0xC000);
  EXPECT_EQ(rig.points[33].vx, -0xC000);
  EXPECT_EQ(rig.player.at(runtime::kBlockNoteFlags + 1), 0);  // the reader clears the flag
  // Within ten steps the feet wait and the trigger is spent; the hands do not wait.
  rig.note(1, 8);
  rig.note(2, 19);
  musicReaction(rig.music, rig.link, rig.dancer, rig.world, 205);
  musicReaction(rig.music, rig.link, rig.dancer, rig.world, 230);
  EXPECT_EQ(rig.points[21].vx, 0x10000);
  EXPECT_EQ(rig.points[34].vx, 2 * 0xC000);
}

TEST(RubberMusic, DoesNothingWhileOffWithoutAPlayerOrWithASmallDancer) {
  MusicRig rig;
  rig.note(1, 8);
  musicReaction(rig.music, rig.link, rig.dancer, rig.world, 200);  // off
  EXPECT_EQ(rig.points[21].vx, 0);
  EXPECT_EQ(rig.player.at(runtime::kBlockNoteFlags + 1), 1);
  startMusicReaction(rig.music, 0);
  runtime::PlayerAccess none(*rig.f.machine);
  musicReaction(rig.music, none, rig.dancer, rig.world, 200);
  EXPECT_EQ(rig.points[21].vx, 0);
  rig.dancer.n = 4;  // a damaged D0.FIG: no kicks beyond its points
  musicReaction(rig.music, rig.link, rig.dancer, rig.world, 200);
  EXPECT_EQ(rig.points[21].vx, 0);
}

// --- The whole effect on a deterministic machine.

void put32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A square of four points (two triangles) in texture colour `colour`,
// `points` points in all (the rest at the centre, for the dancer's kicks).
std::vector<uint8_t> squareFigure(int cx, int cy, int vx, uint8_t colour, int points = 4) {
  std::vector<uint8_t> f;
  put32(f, 1);
  put32(f, points);
  put32(f, 4);
  for (int32_t v : {-16 * 0xC00, 0, 0xC00, 1000}) put32(f, v);
  int corner[4][2] = {{-8, -8}, {-8, 8}, {8, -8}, {8, 8}};
  for (int i = 0; i < points; ++i) {
    int x = i < 4 ? corner[i][0] : 0, y = i < 4 ? corner[i][1] : 0;
    for (int32_t v : {(cx + x) * kPixel, (cy + y) * kPixel, vx, 0}) put32(f, v);
  }
  for (auto s : {std::array<int, 2>{0, 1}, {0, 2}, {1, 3}, {2, 3}})
    for (int32_t v : {65536, s[0], s[1], 0}) put32(f, v);
  put32(f, 17);
  put32(f, 17);
  for (int i = 0; i < points; ++i) {
    int u = i < 4 ? corner[i][0] + 8 : 8, v = i < 4 ? corner[i][1] + 8 : 8;
    f.push_back(uint8_t(u));
    f.push_back(0);
    f.push_back(uint8_t(v));
    f.push_back(0);
  }
  put32(f, 2);
  for (int32_t v : {0, 1, 2, 2, 1, 3}) put32(f, v);
  f.resize(f.size() + 768 + 17 * 17, colour);
  return f;
}

std::vector<uint8_t> picture(int seed, std::vector<uint8_t>& palette,
                             std::vector<uint8_t>& chunky) {
  palette = testing::testPalette(seed);
  chunky.assign(64000, uint8_t(seed));  // one colour, never a figure's
  std::vector<uint8_t> file = palette;
  file.resize(768 + 64000, uint8_t(seed));
  return file;
}

struct RubberRun {
  RubberRun() : player(*f.machine) {
    std::vector<HandArchive::Member> members = {
        {"FBACK.GI4", picture(3, arenaPalette, arena)},
        {"DBACK.GI4", picture(9, stagePalette, stage)},
        {"F0.FIG", squareFigure(-100, 0, 0x4000, 0xF0)},
        {"D0.FIG", squareFigure(0, 0, 0, 0xD0, 35)},
    };
    f.putGameFile("lumenf.exe", HandArchive::build(64, members));
    part = std::make_unique<MainPart>(*f.machine);
    f.machine->setFrameSink(&recorder);
    part->rt.startUp();
    runtime::setUnchained(*f.machine);
    part->rt.takeOverTimer();
    before = part->rt.markMemory();
  }
  ~RubberRun() { f.machine->setFrameSink(nullptr); }
  // The page on show and the DAC.
  std::vector<uint8_t> shown() {
    uint16_t start = recorder.frames.back().start;
    std::vector<uint8_t> p(64000);
    for (int i = 0; i < 64000; ++i) p[size_t(i)] = f.machine->vga().plane(i % 4, start + i / 4);
    return p;
  }
  std::vector<uint8_t> dac() {
    std::vector<uint8_t> d(768);
    f.machine->vga().dac(d.data());
    return d;
  }
  void expectMemoryBack() {
    EXPECT_EQ(part->rt.markMemory().low, before.low);
    EXPECT_EQ(part->rt.markMemory().high, before.high);
  }
  MachineFixture f;
  FakePlayer player;
  testing::Recorder recorder{*f.machine};
  std::unique_ptr<MainPart> part;
  std::vector<uint8_t> arenaPalette, arena, stagePalette, stage;
  runtime::MemoryMark before{};
};

size_t count(const std::vector<uint8_t>& p, uint8_t colour) {
  return size_t(std::count(p.begin(), p.end(), colour));
}

TEST(RubberFigureFile, DamagedWidthsAndRowCountsAreReadWithinTheFile) {
  // A texture row as wide as the width field says would ask for up to 4 GiB
  // at once; the rows end with the file whatever the row count says.
  for (uint32_t width : {0xFFFFFFFFu, 0x80000000u, 65537u, 300u}) {
    SCOPED_TRACE(width);
    std::vector<uint8_t> file = squareFigure(0, 0, 0, 0xF0);
    const size_t widthAt = 12 + 16 * (1 + 4 + 4);
    for (int i = 0; i < 4; ++i) file[widthAt + size_t(i)] = uint8_t(width >> (8 * i));
    for (int i = 0; i < 4; ++i) file[widthAt + 4 + size_t(i)] = 0xFF;  // rows
    size_t at = 0;
    std::vector<std::vector<uint8_t>> memory;
    RubberFigure f;
    readRubberFigure({[&](uint8_t* dest, uint32_t bytes) {
                        const uint32_t n = uint32_t(std::min<size_t>(bytes, file.size() - at));
                        std::copy_n(file.begin() + long(at), n, dest);
                        at += n;
                        return n;
                      },
                      [&](uint32_t bytes) {
                        memory.emplace_back(bytes, 0);
                        return memory.back().data();
                      }},
                     f);
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(f.n, 4u);
    EXPECT_EQ(f.t, 2u);
    ASSERT_NE(f.texture, nullptr);
    // The first row holds the start of what followed the palette.
    EXPECT_EQ(f.texture[0], 0xF0);
  }
}

TEST(RubberEffect, SpaceEndsItWithTheFigureOnTheArenaAndTheMemoryBack) {
  RubberRun run;
  size_t first = run.recorder.frames.size();
  run.recorder.keys[first + 120] = testing::kSpace;
  rubberFigures(*run.part);
  EXPECT_EQ(run.part->rt.stopKey, runtime::kStopSpace);
  EXPECT_LT(run.recorder.frames.size() - first, 130u);
  run.expectMemoryBack();
  std::vector<uint8_t> page = run.shown();
  // About the square's 16 x 16 pixels of texture, the rest the arena.
  EXPECT_GT(count(page, 0xF0), 150u);
  EXPECT_EQ(count(page, 0xF0) + count(page, 3), 64000u);
  EXPECT_EQ(run.dac(), run.arenaPalette);
}

TEST(RubberEffect, AtFrame1610TheStageAndTheDancerComeTogether) {
  RubberRun run;
  size_t first = run.recorder.frames.size();
  run.recorder.keys[first + 1700] = testing::kSpace;
  rubberFigures(*run.part);
  std::vector<uint8_t> page = run.shown();
  EXPECT_GT(count(page, 0xD0), 150u);
  EXPECT_EQ(count(page, 0xF0), 0u);  // the arena's figure went with the arena
  EXPECT_EQ(count(page, 0xD0) + count(page, 9), 64000u);
  EXPECT_EQ(run.dac(), run.stagePalette);
  run.expectMemoryBack();
}

TEST(RubberEffect, EndsAfter2800FramesWithThePlainStageOnBothPages) {
  RubberRun run;
  size_t first = run.recorder.frames.size();
  rubberFigures(*run.part);
  size_t frames = run.recorder.frames.size() - first;
  EXPECT_GE(frames, 2800u);
  EXPECT_LE(frames, 2806u);
  EXPECT_EQ(run.part->rt.stopKey, runtime::kStopNone);
  // The dancer vanished at 2730; setting its count at 2775 shows nothing.
  for (uint32_t page : {0u, 16000u})
    for (int i = 0; i < 64000; i += 7)
      ASSERT_EQ(run.f.machine->vga().plane(i % 4, page + i / 4), 9) << page << " " << i;
  EXPECT_EQ(run.dac(), run.stagePalette);
  run.expectMemoryBack();
}

}  // namespace
}  // namespace mainpart
