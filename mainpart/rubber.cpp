/*
 * Runs one timed effect: a fixed-step simulation follows the frame clock, and each pass draws the
 * figures into an off-screen compose buffer. Only the changed boxes go to the hidden page, which
 * is then shown, and compose is repaired from a clean background. Control goes from setUp to run,
 * whose loop simulates, draws, moves the triangle counts and then runs the script entries that are
 * due. The entries mostly just set figure states, which the other steps read. The effect's buffers
 * live between a memory mark and its release.
 */
#include "mainpart/rubber.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/planar_picture_format.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

constexpr char kRubberMemory[] = "Memoria en RUBBER";
// A GI4 background: its palette, then the picture's four planes.
constexpr uint32_t kPictureBytes = formats::kPlanarPixelBytes;
constexpr uint32_t kPaletteBytes = formats::kPaletteBytes;

// Shifts as unsigned, so negative pixels work too: fixed(-140) is -9175040, which is -140 * 65536.
int32_t fixed(int pixels) { return int32_t(uint32_t(pixels) << 16); }

struct Rubber {
  MainPart& part;
  runtime::Runtime& rt;
  pc::Machine& m;
  RubberLengthTable table = rubberLengthTable();
  std::array<RubberFigure, kRubberSlots> figures{};
  RubberWorld world;
  uint8_t* compose = nullptr;
  uint8_t* background = nullptr;
  uint8_t* backgroundPalette = nullptr;
  uint8_t* stage = nullptr;
  uint8_t* stagePalette = nullptr;
  // Machine address of `background`, which putPlanes needs. New pictures are therefore copied into
  // that buffer, never swapped in by pointer.
  uint32_t backgroundAt = 0;
  // The hidden page, the next one to be drawn.
  uint32_t page = 0;
  uint32_t time = 0, steps = 0;
  RubberMusic music;
  Polygon poly;

  explicit Rubber(MainPart& p) : part(p), rt(p.rt), m(p.rt.machine) {}

  uint32_t pageOffset(uint32_t index) const { return index ? runtime::kPageSize : 0; }

  // The 3 spare bytes leave room to round the address up to a multiple of 4: 0x1001 becomes
  // 0x1004.
  uint8_t* allocAny(uint32_t bytes, uint32_t* linear = nullptr) {
    uint32_t at = rt.memory.allocAny(bytes + 3);
    if (at == 0) rt.panic(kRubberMemory);
    at = (at + 3) & ~3u;
    if (linear) *linear = at;
    uint8_t* host = rt.ram(at, bytes);
    std::memset(host, 0, bytes);
    return host;
  }
  uint8_t* allocHigh(uint32_t bytes) {
    uint32_t at = (rt.allocOrPanic(bytes + 3, kRubberMemory) + 3) & ~3u;
    uint8_t* host = rt.ram(at, bytes);
    std::memset(host, 0, bytes);
    return host;
  }

  void readPicture(const char* name, uint8_t* palette, uint8_t* picture) {
    int h = rt.archive.openMember(name);
    if (h == 0) return;  // a missing picture leaves its buffers as they were
    rt.files.read(h, palette, kPaletteBytes);
    rt.files.read(h, picture, kPictureBytes);
    rt.archive.closeMember(h);
  }

  // Puts the picture on both pages and in compose, so all three agree before the next dirty-box
  // copy. The pointer tests avoid a memcpy of a buffer onto itself.
  void makeBackground(const uint8_t* palette, const uint8_t* picture) {
    if (palette != backgroundPalette) std::memcpy(backgroundPalette, palette, kPaletteBytes);
    if (picture != background) std::memcpy(background, picture, kPictureBytes);
    runtime::setPalette(m, 0, 256, backgroundPalette);
    std::memcpy(compose, background, kPictureBytes);
    // Both pages are redrawn whole, so the saved boxes no longer describe anything on them.
    for (RubberFigure& f : figures) f.drawn = 0;
    runtime::putPlanes(m, pageOffset(page), backgroundAt, runtime::kPageSize);
    runtime::setStartAddress(m, uint16_t(pageOffset(page)));
    page ^= 1;
    runtime::putPlanes(m, pageOffset(page), backgroundAt, runtime::kPageSize);
  }

  void loadFigure(const char* name, RubberFigure& f) {
    f = RubberFigure{};
    int h = rt.archive.openMember(name);
    if (h == 0) return;
    readRubberFigure({[&](uint8_t* dest, uint32_t bytes) { return rt.files.read(h, dest, bytes); },
                      [&](uint32_t bytes) { return allocHigh(bytes); }},
                     f);
    rt.archive.closeMember(h);
    f.shown = int32_t(f.t);
  }

  void setUp() {
    runtime::clearVideo(m, 0, runtime::kPageSize);
    runtime::clearVideo(m, runtime::kPageSize, runtime::kPageSize);
    page = 0;
    compose = allocAny(kPictureBytes);
    backgroundPalette = allocAny(kPaletteBytes);
    background = allocAny(kPictureBytes, &backgroundAt);
    for (RubberFigure& f : figures) f.state = kAbsent;
    rt.pollPlayer(3);
    rt.timer.stopFrameTimer();
    rt.pollPlayer(2);
    rt.playerCommand(0);
    stagePalette = allocAny(kPaletteBytes);
    stage = allocAny(kPictureBytes);
    readPicture("fback.gi4", backgroundPalette, background);
    makeBackground(backgroundPalette, background);
    readPicture("dback.gi4", stagePalette, stage);
    const char* names[kRubberFigures] = {"f0.fig", "f1.fig", "f2.fig", "f3.fig", "d0.fig"};
    for (int i = 0; i < kRubberFigures; ++i) loadFigure(names[i], figures[i]);
    // Walls are relative to the screen centre (160, 100): columns 20 to 302 and rows 53 to 184.
    world = {fixed(-140), fixed(-47), fixed(142), fixed(84), 5, 31, 5};
    music.on = false;
    rt.playerCommand(1);
    rt.pollPlayer(4);
    rt.timer.startFrameTimer(0);
  }

  void stageChange() {
    makeBackground(stagePalette, stage);
    world = {fixed(-64), fixed(-27), fixed(65), fixed(72), 15, 8, 5};
    for (int i = 0; i < 4; ++i) figures[i].state = kAbsent;
    startMusicReaction(music, rt.player.position());
  }

  // Eight steps are due per elapsed frame, but at most 20 are made per call; the rest stay owed.
  // After a 3-frame wait 24 are due, so 4 carry over. This must run before drawFrame, because
  // stepPoints makes the box that is copied.
  void simulate() {
    int made = 0;
    while (steps < time * kRubberStepsPerFrame && made < kRubberMaxCatchUp) {
      rt.pollPlayer(9);
      musicReaction(music, rt.player, figures[4], world, steps);
      for (RubberFigure& f : figures) {
        if (f.state == kAbsent) continue;
        stepSprings(f, table);
        stepPoints(f, world);
      }
      ++steps;
      ++made;
    }
  }

  void drawFrame() {
    // All figures are drawn before any copy, since boxes may overlap and a copied region must show
    // every figure in it.
    for (RubberFigure& f : figures)
      if (f.state != kAbsent) drawFigure(f, compose, poly);
    uint32_t dest = pageOffset(page);
    for (RubberFigure& f : figures) {
      if (f.state == kAbsent) continue;
      // This page last showed the figure two frames ago, so the union also erases it there.
      // saved[page] is valid only once both pages have had the figure, hence the test for 2.
      copyRegionToPage(m, compose, f.drawn >= 2 ? boxUnion(f.box, f.saved[page]) : f.box, dest);
      f.drawn += 1;
    }
    runtime::setStartAddress(m, uint16_t(dest));
    // Cleaning waits until every box is copied, or an overlapping figure would lose pixels.
    for (RubberFigure& f : figures) {
      if (f.state == kAbsent) continue;
      restoreRegion(compose, background, f.box);
      f.saved[page] = f.box;
    }
    page ^= 1;
  }

  // Adds or removes one triangle per drawn frame, however many clock frames passed.
  void advanceShown() {
    for (RubberFigure& f : figures) {
      // From 0 down to -3 no triangles are left, yet the box is still copied: four frames, two per
      // page, wipe the last image from both.
      if (f.state == kVanishing && f.shown > -4) {
        f.shown -= 1;
        if (f.shown == -4) f.state = kAbsent;
      }
    }
    for (RubberFigure& f : figures) {
      if (f.state == kAppearing) {
        f.shown += 1;
        if (f.shown == int32_t(f.t)) f.state = kPresent;
      }
    }
  }

  void enter(int slot) {
    figures[slot].state = kAppearing;
    figures[slot].shown = 0;
  }

  // The script: 13 entries by time.
  void runEntry(int k) {
    switch (k) {
      case 0:
        enter(0);
        break;
      case 1:
        enter(1);
        break;
      case 2:
        figures[0].state = kVanishing;
        break;
      case 3:
        enter(2);
        break;
      case 4:
        enter(3);
        break;
      case 5:
        figures[1].state = kVanishing;
        break;
      case 6:
        figures[2].state = kVanishing;
        break;
      case 7:
        figures[3].state = kVanishing;
        break;
      case 8:
        stageChange();
        break;
      case 9:
        enter(4);
        break;
      case 10:
        figures[4].state = kVanishing;
        break;
      case 11:
        // Drops whatever triangles the dancer still has, leaving time to wipe both pages before
        // the end.
        figures[4].shown = 0;
        break;
      default:
        break;
    }
  }

  void run() {
    // Must stay in ascending order, as the loop stops at the first entry not yet due. The two at
    // 1610 run in the same pass: the stage is set, then the dancer enters. The last has no action;
    // passing it ends the loop.
    static constexpr uint32_t kTimes[13] = {70,   490,  700,  770,  910,  980,       1400,
                                            1540, 1610, 1610, 2730, 2775, kRubberEnd};
    int entry = 0;
    time = 0;
    steps = 0;
    bool done = false;
    while (!done) {
      simulate();
      drawFrame();
      advanceShown();
      time += rt.waitFrames(1);
      while (entry < 13 && time > kTimes[entry]) runEntry(entry++);
      done = entry == 13 || rt.stopKey != runtime::kStopNone;
    }
  }
};

}  // namespace

void rubberFigures(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  rt.pollPlayer(runtime::kCatchUpPolls);
  runtime::MemoryMark mark = rt.markMemory();
  {
    // Destroyed at the end of the block, so its pointers into the marked memory are gone before
    // the release.
    auto effect = std::make_unique<Rubber>(part);
    effect->setUp();
    effect->run();
  }
  rt.releaseMemory(mark);
}

}  // namespace mainpart
