// The landscape's camera: projection table, the autopilot along the path
// curves, manual flight and the steering keys.
#include <algorithm>

#include "mainpart/landscape.h"

namespace mainpart {

// The slope grows from 1 through 2, 3 and 4 to 6, and each branch starts where the one before it
// ends, so distances never jump: s = 40 gives 48, s = 159 gives 506.
int projectionDistance(int s) {
  if (s < 32) return s;
  if (s < 64) return 32 + 2 * (s - 32);
  if (s < 96) return 96 + 3 * (s - 64);
  if (s < 128) return 192 + 4 * (s - 96);
  return 320 + 6 * (s - 128);
}

void buildProjection(uint8_t* table) {
  for (int s = 0; s < kProjectionRows; ++s) {
    int32_t D = 1024 + 199 * projectionDistance(s);
    for (int i = 0; i < 256; ++i) {
      int32_t v = 128 + ((i - 128) * 32768) / D;  // truncates toward zero
      // A line outside the byte becomes 0, which never rises above a column's start, so that
      // sample stays hidden: i = 132 at s = 0 gives 256.
      table[s * 256 + i] = (v >= 256 || v < 0) ? 0 : uint8_t(v);
    }
  }
}

void moveAutopilot(LandCamera& cam, std::array<PathCurve, 4>& curves, uint32_t frames) {
  int32_t t = int32_t(cam.pathTime * 65536u);
  // 65536 in the curve is one cell; times 64 it becomes the 2^22 the map lookup expects.
  cam.x = uint32_t(evalCurve(curves[kCurveX], t)) * 64u;
  cam.y = uint32_t(evalCurve(curves[kCurveY], t)) * 64u;
  int32_t h = int32_t((int64_t(evalCurve(curves[kCurveH], t)) + 0x8000) / 65536);
  int32_t a = evalCurve(curves[kCurveA], t) / 4096;
  if (cam.pathTime == 0) {
    cam.roll = 0;
    cam.pitch = 0;
  } else {
    // Roll gathers the change of heading and pitch the change of height, so both old values must
    // survive until the end of the call.
    cam.roll = int32_t(uint32_t(cam.roll) + uint32_t(a) - uint32_t(cam.heading));
    cam.pitch = int32_t(uint32_t(cam.pitch) + uint32_t((cam.heightOffset - h) * 60));
  }
  for (uint32_t i = 0; i < frames; ++i) {
    // The division truncates, so levelling stops once the value is within 7 of zero; 80 goes to
    // 70, then 62.
    cam.roll -= cam.roll / 8;
    cam.pitch -= cam.pitch / 8;
  }
  cam.roll = std::clamp(cam.roll, -kLandRollLimit, kLandRollLimit);
  cam.pitch = std::clamp(cam.pitch, -kLandPitchLimit, kLandPitchLimit);
  cam.heightOffset = std::clamp(h, 0, cam.maxHeightOffset);
  cam.heading = a;
}

void moveManual(LandCamera& cam, const runtime::CosTable& cos, uint32_t frames) {
  // The bracket wraps in 32 bits; the products are 64-bit.
  int32_t step = int32_t(uint32_t(cam.speed) * 65536u * frames);
  // A quarter turn is 16384, so heading 0 moves along y alone.
  int64_t cx = runtime::cosOf(cos, uint16_t(cam.heading + 16384));
  int64_t cy = runtime::cosOf(cos, uint16_t(cam.heading));
  cam.x += uint32_t(int32_t((cx * step) >> 30));
  cam.y += uint32_t(int32_t((cy * step) >> 30));
  // A key that changed pitch or roll this frame cleared its remembered value.
  if (cam.pitch == cam.lastPitch) cam.pitch -= cam.pitch / 16;
  cam.lastPitch = cam.pitch;
  if (cam.roll == cam.lastRoll) cam.roll -= cam.roll / 16;
  cam.lastRoll = cam.roll;
  cam.heading = int32_t(uint32_t(cam.heading) + uint32_t(cam.roll));
}

// Call this before moveManual, which skips levelling for an axis whose remembered value was
// cleared here.
void steer(LandCamera& cam, std::array<uint8_t, kLandKeys>& counts) {
  for (int k = 0; k < kLandKeys; ++k) {
    uint8_t n = counts[k];
    if (n == 0) continue;
    // The frame hook only adds: take what was counted, leave what came since.
    counts[k] = uint8_t(counts[k] - n);
    cam.autopilot = false;
    for (uint8_t i = 0; i < n; ++i) {
      switch (k) {
        case kKeyLeft:
          cam.roll = std::max(cam.roll - 25, -kLandRollLimit);
          cam.lastRoll = 0;
          break;
        case kKeyRight:
          cam.roll = std::min(cam.roll + 25, kLandRollLimit);
          cam.lastRoll = 0;
          break;
        case kKeyDown:
          cam.pitch = std::min(cam.pitch + 20, kLandPitchLimit);
          cam.lastPitch = 0;
          // Speed changes with each count, even when pitch is already at its limit.
          cam.speed -= 1;
          break;
        case kKeyUp:
          cam.pitch = std::max(cam.pitch - 20, -kLandPitchLimit);
          cam.lastPitch = 0;
          cam.speed += 1;
          break;
        case kKeyPgUp:
          if (cam.heightOffset > 0) cam.heightOffset -= 1;
          break;
        case kKeyPgDn:
          if (cam.heightOffset < cam.maxHeightOffset) cam.heightOffset += 1;
          break;
      }
    }
  }
}

Horizon horizonFor(const runtime::CosTable& cos, int32_t roll, int32_t pitch) {
  int r = int((int64_t(runtime::cosOf(cos, uint16_t(roll + 16384))) * 160) >> 30);
  int p = int((int64_t(runtime::cosOf(cos, uint16_t(pitch + 16384))) * 100) >> 30);
  // Roll tilts the ends in opposite directions and pitch shifts both: r = -16, p = 0 gives 44 and
  // 12. The cap of 55 keeps a column's 200 lines within 255, the largest line a byte holds.
  return {std::clamp(28 - r - p, 0, 55), std::clamp(28 + r - p, 0, 55)};
}

}  // namespace mainpart
