/*
 * Blends a moving texture mapping with a fixed one and draws the result into a ring of video
 * pages. The settle weight sets the blend, and the state carries angles and weights from one
 * update to the next. The drawing loop measures each wait, which ages the envelopes and tells the
 * next update how far to advance the angles. Coordinates hold the texel in the top 8 of 32 bits,
 * so unsigned overflow wraps round the 256-texel texture.
 */
#include "intro/logo_warp.h"

#include "runtime/vga_services.h"

namespace intro {

namespace {
constexpr int32_t kZoomBase = 0x41800000;
constexpr int32_t kZoomSwing = 0x2000000;
constexpr int32_t kPanBase = 0x10000000;
constexpr int32_t kPanSwing = 0x10000000;
// The settled frame: about 0.8 texel a pixel across, 1.27 texels a row
// down, centred on texel (125, 128).
constexpr int32_t kFixedM0 = 0xCD0000;
constexpr int32_t kFixedM2 = -0x1460000;
constexpr int32_t kFixedU = 0x7D00000;
constexpr int32_t kFixedV = 0x8000000;
constexpr uint16_t kJumpTarget = 0x0621;

}  // namespace

uint32_t shearEnvelope(uint32_t t) {
  if (t < 70) return 0;
  if (t <= 140) return (t - 70) * 128 / 70;
  return 128;
}
uint32_t waveEnvelope(uint32_t t) {
  if (t < 210) return 0;
  if (t <= 700) return (t - 210) * 128 / 490;
  return 128;
}
// Tops out at 256 because 256 << 22 is exactly 1.0 in 2.30. At t = 1225 it gives 175 * 256 / 350 =
// 128, an even blend.
uint32_t settleEnvelope(uint32_t t) {
  if (t < 1050) return 0;
  if (t <= 1400) return (t - 1050) * 256 / 350;
  return 256;
}

void warpUpdate(WarpState& s, const runtime::CosTable& cos, uint32_t n) {
  auto c = [&cos](uint32_t a) { return cosOf(cos, a); };
  auto sn = [&cos](uint32_t a) { return minusSinOf(cos, a); };
  // The weights 1 - t/256 and t/256 in 2.30, of the t the last update left.
  int32_t w = int32_t((256 - s.settle) << 22);
  int32_t k = int32_t(s.settle << 22);

  const int32_t zoomX = mul30(sn(s.zoomSwing), kZoomSwing) + kZoomBase;
  const int32_t zoomY = mul30(c(s.zoomSwing), kZoomSwing) + kZoomBase;
  // The swing of 1/20 stays below the base of 1/18, so the scale runs from 1/180 to 19/180 of
  // zoomX and does not reach zero or mirror the picture.
  const int32_t e = mul30(sn(s.stretch), int32_t(uint32_t(zoomX) / 20));
  const int32_t f = mul30(sn(s.stretch), int32_t(uint32_t(zoomY) / 20));
  const int32_t gx = runtime::low32(int64_t(uint32_t(zoomX) / 18) + e);
  const int32_t gy = runtime::low32(int64_t(uint32_t(zoomY) / 18) + f);

  TextureMapping& map = s.map;
  map.m0 = runtime::low32(int64_t(mul30(w, mul30(c(s.turn), gx))) + mul30(k, kFixedM0));
  map.m1 = runtime::low32(-int64_t(mul30(w, mul30(sn(s.turn), gy))));
  s.m2 = runtime::low32(int64_t(mul30(k, kFixedM2)) - mul30(w, mul30(c(s.turn), gy)));
  s.m3 = mul30(w, mul30(sn(s.turn), gx));

  const int32_t p = kPanBase + mul30(c(s.panDistance), kPanSwing);
  s.centreU =
      7 * uint32_t(mul30(w, mul30(c(s.panDirection), p))) + 16 * uint32_t(mul30(k, kFixedU));
  s.centreV =
      7 * uint32_t(mul30(w, mul30(sn(s.panDirection), p))) + 16 * uint32_t(mul30(k, kFixedV));

  s.shear = shearEnvelope(s.elapsed);
  const int32_t shear = int32_t(s.shear);
  map.d0 = mul30(w, mul30(sn(s.shearAngle), runtime::low32(int64_t(map.m0 / 192) * shear / 128)));
  map.d1 = mul30(w, mul30(sn(s.shearAngle), runtime::low32(int64_t(map.m1 / 192) * shear / 128)));

  s.waves = waveEnvelope(s.elapsed);
  s.settle = settleEnvelope(s.elapsed);
  // The waves below use the new weight but the steps above used the old one, so the mapping is
  // fully fixed only one update after settle reaches 256.
  w = int32_t((256 - s.settle) << 22);
  k = int32_t(s.settle << 22);

  const int32_t waves = int32_t(s.waves);
  // At weight 128 the amplitude is about 8 * m1, eight pixel steps.
  const int32_t waveU = runtime::low32(-8 * int64_t(waves) * (map.m1 / 128));
  const int32_t waveV = runtime::low32(-8 * int64_t(waves) * (map.m0 / 128));
  for (int r = 0; r < 200; ++r) {
    const int32_t j = r - 100;
    const uint32_t uj = uint32_t(j);
    // Row 100 is the centre, and the shear term grows with the square of the distance from it.
    uint32_t u = s.centreU - 160 * uint32_t(map.m0) + (uint32_t(map.d0) * uj + uint32_t(s.m3)) * uj;
    u += uint32_t(mul30(w, mul30(sn(uint32_t(209 * j) + s.wavePhase), waveU)));
    uint32_t v = s.centreV - 160 * uint32_t(map.m1) - (uint32_t(map.d1) * uj + uint32_t(s.m2)) * uj;
    v += uint32_t(mul30(w, mul30(c(uint32_t(709 * j) - 2 * s.wavePhase), waveV)));
    map.u[r] = u;
    map.v[r] = v;
  }

  // The turn's speed changes with every frame, so n frames are stepped singly; the angles below
  // move evenly and take n at once.
  for (uint32_t i = 0; i < n; ++i) {
    s.wobble += 23;
    s.turn += uint32_t(mul30(c(s.wobble), 131));
  }
  s.zoomSwing += 999 * n;
  s.panDistance += 153 * n;
  s.panDirection += 87 * n;
  s.stretch += 130 * n;
  s.wavePhase += 57 * n;
  s.shearAngle += 173 * n;
}

void logoWarp(IntroPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  WarpState s;
  // Reaches 1152 addresses past 48000, so it must run before the logo picture is stored there.
  runtime::clearVideo(m, 0, 49152);
  runtime::setStartAddress(m, 0);
  rt.waitFrames(0);
  rt.waitFrames(1);
  runtime::putChunky(m, 48000, part.logoPicture, 16000);  // shown at the end
  const uint8_t* texture = rt.ram(part.logoTexture, 65536);
  runtime::setPalette(m, 0, 256, part.logoPalette.data());
  // When the earlier effects ended before the music reached mark 4 it is
  // moved on to that point; the warp starts as the music passes mark 5.
  rt.player.jumpUnlessMark(4, kJumpTarget);
  rt.waitFrames(0);
  warpUpdate(s, rt.cosTable, 0);
  uint32_t n = 1;
  for (;;) {
    warpUpdate(s, rt.cosTable, n);
    rt.playerCommand(2);
    n = rt.waitFrames(1);
    s.elapsed += n;
    for (int i = 0; i < 5; ++i) rt.playerCommand(2);
    mapRows(m, part.drawPage, s.map, texture, TextureLayout::k256x256);
    runtime::setStartAddress(m, uint16_t(part.drawPage));
    part.drawPage = nextDrawPage(part.drawPage);
    // At one frame a pass, the last picture uses the settle weight of frame 1399, 255/256, so it
    // is nearly the fixed frame.
    if (s.elapsed > 1400 || rt.stopKey != runtime::kStopNone) break;
  }
  runtime::setStartAddress(m, 48000);
}

}  // namespace intro
