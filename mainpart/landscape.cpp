// Slot 4, the landscape flight: preparation (maps unpacked in place, path
// curves, projection table), the opening transition from the previous
// picture, the frame loop and the fade-out on mark 6.
#include "mainpart/landscape.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "runtime/lzss3.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

struct Landscape {
  explicit Landscape(MainPart& p) : part(p), rt(p.rt), m(p.rt.pc) {}
  MainPart& part;
  runtime::Runtime& rt;
  pc::Machine& m;
  uint32_t block = 0;
  uint32_t projection = 0;
  std::array<PathCurve, 4> curves{};
  std::array<uint8_t, 768> palette{};
  LandCamera cam;
  int32_t fade = -1;
  uint32_t drawPage = 0;
  std::array<uint8_t, kLandKeys> keyCounts{};
  bool dWasHeld = false;
};

struct HookGuard {
  HookGuard(runtime::FrameTimer& t, std::function<void()> hook) : timer(t), saved(t.frameHook) {
    timer.frameHook = std::move(hook);
  }
  ~HookGuard() { timer.frameHook = saved; }
  runtime::FrameTimer& timer;
  std::function<void()> saved;
};

void playerPolls(runtime::Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.playerCommand(2);
}

// Bytes the member will load: a loose file of that name first (when it is
// not empty), else the directory's size; 0 when there is neither.
uint32_t memberSize(runtime::Runtime& rt, const std::string& name) {
  int handle = rt.files.open(name, "rb");
  if (handle != 0) {
    int64_t size = rt.files.seek(handle, 0, 2);
    rt.files.close(handle);
    if (size > 0) return uint32_t(std::min<int64_t>(size, UINT32_MAX));
  }
  const runtime::ArchiveEntry* e = rt.archive.find(name);
  return e ? e->size : 0;
}

// The packed member goes to the very end of the block and is unpacked to
// `destOffset`, never writing past `capacity` bytes there. A missing member
// leaves the block as it was.
void unpackMap(Landscape& l, const std::string& name, uint32_t destOffset, uint32_t capacity) {
  uint32_t size = std::min(memberSize(l.rt, name), kLandBlock);
  if (size == 0) return;
  uint32_t at = l.block + kLandBlock - size;
  uint32_t got = l.rt.loadFile(name, at, size);
  if (got == 0) return;
  runtime::lzss3Decode(l.rt, l.block + destOffset, capacity, at, got);
}

void readCurve(Landscape& l, PathCurve& curve, const std::string& name) {
  runtime::Runtime& rt = l.rt;
  int handle = rt.archive.openMember(name);
  if (handle == 0) rt.panic(name);
  uint8_t countBytes[4] = {};
  rt.files.read(handle, countBytes, 4);
  int32_t count = readLe32(countBytes);
  // A count no block could hold is a failed allocation like any other.
  if (count < 0 || count > int32_t(0x10000000 / kSegmentBytes)) rt.panic("Error 3 de memoria.\r\n");
  uint32_t bytes = uint32_t(count) * kSegmentBytes;
  uint32_t segments = count > 0 ? rt.allocOrPanic(bytes, "Error 3 de memoria.\r\n") : 0;
  if (count > 0) {
    // A short file leaves the missing segments empty, not stale.
    std::fill_n(rt.ram(segments, bytes), bytes, uint8_t(0));
    rt.files.read(handle, segments, bytes);
  }
  rt.archive.closeMember(handle);
  curve = {count, 0, count > 0 ? rt.ram(segments, bytes) : nullptr};
}

void prepare(Landscape& l) {
  runtime::Runtime& rt = l.rt;
  l.block = rt.allocOrPanic(kLandBlock, "Error 2 de memoria.\r\n");
  unpackMap(l, "landgnd.lz3", 0, kLandMapBytes);
  unpackMap(l, "landtop.lz3", kLandColourOffset, kLandMapBytes);
  static const char* const kCurveNames[4] = {"landsplx.dat", "landsply.dat", "landsplh.dat",
                                             "landspla.dat"};
  for (int c = 0; c < 4; ++c) readCurve(l, l.curves[c], kCurveNames[c]);
  l.projection = rt.allocOrPanic(kProjectionBlock, "Error 1 de memoria.\r\n");
  buildProjection(rt.ram(l.projection, kProjectionRows * 256));
  const uint8_t* heights = rt.ram(l.block, kLandMapBytes);
  l.cam.maxHeightOffset = 255 - *std::max_element(heights, heights + kLandMapBytes);
  rt.loadFile("land.pal", l.palette.data(), 768);
  runtime::getPalette(l.m, 0, 256, l.part.palette.data());
}

// Inside the frame timer: count the held steering keys, then step half of
// the palette toward black while the fade runs.
void frameHook(Landscape& l) {
  for (int k = 0; k < kLandKeys; ++k)
    if (l.rt.keyboard.keyDown[kLandKeyIndex[k]]) l.keyCounts[k] = uint8_t(l.keyCounts[k] + 1);
  if (l.fade >= 0 && l.fade < 128) {
    int first = (l.fade & 1) ? 128 : 0;
    uint8_t* half = l.part.palette.data() + 3 * first;
    runtime::stepToColour(128, half, half, 0, 0, 0);
    l.rt.timer.queuePalette(half, first, 128);
    l.fade += 1;
  }
}

void openingTransition(Landscape& l) {
  runtime::Runtime& rt = l.rt;
  uint8_t* shared = l.part.palette.data();
  for (int i = 0; i < 64 && rt.stopKey == 0; ++i) {
    runtime::stepToColour(256, shared, shared, 10, 30, 36);
    rt.timer.queuePalette(shared, 0, 256);
    playerPolls(rt, 2);
    rt.waitFrames(1);
  }
  runtime::fillVideo(l.m, 0, 65536, kLandOpening);
  rt.waitFrames(1);
  runtime::setStartAddress(l.m, 48000);
  l.drawPage = 0;
  runtime::setPalette(l.m, 0, 256, l.palette.data());
  l.part.palette = l.palette;
  l.fade = -1;
  playerPolls(rt, 25);
}

void flight(Landscape& l) {
  runtime::Runtime& rt = l.rt;
  LandView view{rt.ram(l.block, kLandMapBytes), rt.ram(l.block + kLandColourOffset, kLandMapBytes),
                rt.ram(l.projection, kProjectionRows * 256)};
  uint32_t framesPassed = 0;
  while (rt.stopKey == 0 && l.fade < 128) {
    if (l.cam.autopilot)
      moveAutopilot(l.cam, l.curves, framesPassed);
    else
      moveManual(l.cam, rt.cosTable, framesPassed);
    playerPolls(rt, 25);
    l.m.outb(0x3C8, 0);
    for (int c = 0; c < 3; ++c) l.m.outb(0x3C9, 0);
    framesPassed = rt.waitFrames(1);
    l.cam.pathTime += framesPassed;
    if (l.cam.autopilot) {
      if (l.cam.detail && framesPassed > 8)
        l.cam.detail = false;
      else if (!l.cam.detail && framesPassed < 3)
        l.cam.detail = true;
    }
    runtime::setStartAddress(l.m, uint16_t(l.drawPage));
    l.drawPage += runtime::kPageSize;
    if (l.drawPage >= 48000) l.drawPage = 0;
    steer(l.cam, l.keyCounts);
    if (rt.player.playerMark(6) != 0 && l.fade == -1) l.fade = 0;
    renderLandscape(l.m, rt.cosTable, view, l.cam, l.drawPage);
    bool dHeld = rt.keyboard.keyDown[kKeyD] != 0;
    if (dHeld) {
      l.cam.autopilot = false;
      if (!l.dWasHeld) l.cam.detail = !l.cam.detail;
    }
    l.dWasHeld = dHeld;
    if (rt.keyboard.keyDown[kKeyA]) {
      l.cam.pathTime = 0;
      l.cam.autopilot = true;
      l.cam.speed = kLandSpeed;
    }
  }
}

}  // namespace

void landscape(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  Landscape l(part);
  rt.timer.stopFrameTimer();
  rt.playerCommand(0);
  runtime::MemoryMark mark = rt.markMemory();
  prepare(l);
  rt.playerCommand(1);
  playerPolls(rt, 6);
  rt.timer.startFrameTimer(0);
  {
    // The hook points into this frame: it goes whichever way the flight
    // is left (a host quit unwinds through here).
    HookGuard guard(rt.timer, [&l] { frameHook(l); });
    openingTransition(l);
    flight(l);
    rt.releaseMemory(mark);
  }
  playerPolls(rt, 25);
  if (rt.stopKey != 0) rt.player.jumpUnlessMark(7, 0x193C);
}

}  // namespace mainpart
