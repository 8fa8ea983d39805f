// Slot 4, the landscape flight: preparation (maps unpacked in place, path
// curves, projection table), the opening transition from the previous
// picture, the frame loop and the fade-out on mark 6.
#include "mainpart/landscape.h"

#include <algorithm>
#include <string>

#include "formats/palette_format.h"
#include "mainpart/landscape_flight.h"
#include "runtime/lzss3.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

const char kCurveMemory[] = "Error 3 de memoria.\r\n";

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

}  // namespace

LandscapeFlight::LandscapeFlight(MainPart& part) : part_(part), rt_(part.rt), m_(part.rt.machine) {}

LandscapeFlight::~LandscapeFlight() {
  if (hookInstalled_) rt_.timer.frameHook = savedHook_;
}

// The packed member goes to the very end of the block and is unpacked to
// `destOffset`, never writing more than one map there. A missing member
// leaves the block as it was.
void LandscapeFlight::unpackMap(const char* name, uint32_t destOffset) {
  uint32_t size = std::min(memberSize(rt_, name), kLandBlock);
  if (size == 0) return;
  uint32_t at = block + kLandBlock - size;
  uint32_t got = rt_.loadFile(name, at, size);
  if (got == 0) return;
  runtime::lzss3Decode(rt_, block + destOffset, kLandMapBytes, at, got);
}

void LandscapeFlight::readCurve(PathCurve& curve, const char* name) {
  int handle = rt_.archive.openMember(name);
  if (handle == 0) rt_.panic(name);
  uint8_t countBytes[4] = {};
  rt_.files.read(handle, countBytes, 4);
  int32_t count = readLe32(countBytes);
  // A count no memory could hold is a failed allocation like any other.
  if (count < 0 || count > int32_t(0x10000000 / kSegmentBytes)) rt_.panic(kCurveMemory);
  uint32_t bytes = uint32_t(count) * kSegmentBytes;
  uint8_t* segments = nullptr;
  if (count > 0) {
    uint32_t at = rt_.allocOrPanic(bytes, kCurveMemory);
    segments = rt_.ram(at, bytes);
    // A short file leaves the missing segments empty, not stale.
    std::fill_n(segments, bytes, uint8_t(0));
    rt_.files.read(handle, at, bytes);
  }
  rt_.archive.closeMember(handle);
  curve = {count, 0, segments};
}

void LandscapeFlight::prepare() {
  rt_.timer.stopFrameTimer();
  rt_.playerCommand(0);
  mark_ = rt_.markMemory();
  block = rt_.allocOrPanic(kLandBlock, "Error 2 de memoria.\r\n");
  unpackMap("landgnd.lz3", 0);
  unpackMap("landtop.lz3", kLandColourOffset);
  static const char* const kCurveNames[4] = {"landsplx.dat", "landsply.dat", "landsplh.dat",
                                             "landspla.dat"};
  for (int c = 0; c < 4; ++c) readCurve(curves_[c], kCurveNames[c]);
  projection_ = rt_.allocOrPanic(kProjectionBlock, "Error 1 de memoria.\r\n");
  buildProjection(rt_.ram(projection_, kProjectionRows * 256));
  const uint8_t* heights = rt_.ram(block, kLandMapBytes);
  cam.maxHeightOffset = 255 - *std::max_element(heights, heights + kLandMapBytes);
  view_ = {heights, rt_.ram(block + kLandColourOffset, kLandMapBytes),
           rt_.ram(projection_, kProjectionRows * 256)};
  drawing_ = std::make_unique<LandDrawing>(view_);
  rt_.loadFile("land.pal", palette_.data(), formats::kPaletteBytes);
  runtime::getPalette(m_, 0, 256, part_.palette.data());
  rt_.playerCommand(1);
  rt_.pollPlayer(6);
  rt_.timer.startFrameTimer(0);
  savedHook_ = rt_.timer.frameHook;
  rt_.timer.frameHook = [this] { hook(); };
  hookInstalled_ = true;
}

// Inside the frame timer: count the held steering keys, then step half of
// the palette toward black while the fade runs.
void LandscapeFlight::hook() {
  for (int k = 0; k < kLandKeys; ++k)
    if (rt_.keyboard.keyDown[kLandKeyIndex[k]]) keyCounts[k] = uint8_t(keyCounts[k] + 1);
  if (fade >= 0 && fade < 128) {
    int first = (fade & 1) ? 128 : 0;
    uint8_t* half = part_.palette.data() + 3 * first;
    runtime::stepToColour(128, half, half, 0, 0, 0);
    rt_.timer.queuePalette(half, first, 128);
    fade += 1;
  }
}

void LandscapeFlight::openingTransition() {
  uint8_t* shared = part_.palette.data();
  for (int i = 0; i < 64 && rt_.stopKey == 0; ++i) {
    runtime::stepToColour(256, shared, shared, 10, 30, 36);
    rt_.timer.queuePalette(shared, 0, 256);
    rt_.pollPlayer(2);
    rt_.waitFrames(1);
  }
  runtime::fillVideo(m_, 0, 65536, kLandOpening);
  rt_.waitFrames(1);
  runtime::setStartAddress(m_, 48000);
  drawPage = 0;
  runtime::setPalette(m_, 0, 256, palette_.data());
  part_.palette = palette_;
  fade = -1;
  rt_.pollPlayer(runtime::kCatchUpPolls);
}

bool LandscapeFlight::flying() const { return rt_.stopKey == 0 && fade < 128; }

void LandscapeFlight::frame() {
  if (cam.autopilot)
    moveAutopilot(cam, curves_, framesPassed_);
  else
    moveManual(cam, rt_.cosTable, framesPassed_);
  rt_.pollPlayer(runtime::kCatchUpPolls);
  m_.outb(0x3C8, 0);
  for (int c = 0; c < 3; ++c) m_.outb(0x3C9, 0);
  framesPassed_ = rt_.waitFrames(1);
  cam.pathTime += framesPassed_;
  if (cam.autopilot) {
    // A slow machine draws half the columns.
    if (cam.detail && framesPassed_ > 8)
      cam.detail = false;
    else if (!cam.detail && framesPassed_ < 3)
      cam.detail = true;
  }
  runtime::setStartAddress(m_, uint16_t(drawPage));
  drawPage += runtime::kPageSize;
  if (drawPage >= 48000) drawPage = 0;
  steer(cam, keyCounts);
  if (rt_.player.playerMark(6) != 0 && fade == -1) fade = 0;
  renderLandscape(m_, rt_.cosTable, *drawing_, cam, drawPage);
  bool dHeld = rt_.keyboard.keyDown[kKeyD] != 0;
  if (dHeld) {
    cam.autopilot = false;
    if (!dWasHeld_) cam.detail = !cam.detail;
  }
  dWasHeld_ = dHeld;
  if (rt_.keyboard.keyDown[kKeyA]) {
    cam.pathTime = 0;
    cam.autopilot = true;
    cam.speed = kLandSpeed;
  }
}

void LandscapeFlight::finish() {
  rt_.releaseMemory(mark_);
  rt_.timer.frameHook = savedHook_;
  hookInstalled_ = false;
  rt_.pollPlayer(runtime::kCatchUpPolls);
  if (rt_.stopKey != 0) rt_.player.jumpUnlessMark(7, 0x193C);
}

void landscape(MainPart& part) {
  LandscapeFlight flight(part);
  flight.prepare();
  flight.openingTransition();
  while (flight.flying()) flight.frame();
  flight.finish();
}

}  // namespace mainpart
