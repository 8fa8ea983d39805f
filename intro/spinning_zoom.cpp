/*
 * Reads the picture on screen back into a texture and redraws it from a mapping whose steps
 * through that texture turn and shrink, which magnifies it. One zoomUpdate must come before the
 * loop, because mapRows draws the mapping left by the previous call; the frame count from
 * waitFrames then drives the next.
 */
#include "intro/spinning_zoom.h"

#include <cstring>

#include "runtime/vga_services.h"

namespace intro {

namespace {
// The texture position sampled at screen pixel (156, 100). In 9.23, 0x7E000000 is texel 252,
// picture column 252 - 96 = 156; in 7.25, 0x80000000 is texel row 64, picture row 64 - 14 = 50.
constexpr uint32_t kCentreU = 0x7E000000;
constexpr uint32_t kCentreV = 0x80000000;
constexpr uint32_t kPictureRows = 100;
}  // namespace

void zoomUpdate(ZoomState& z, const runtime::CosTable& cos, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    z.speed += 0x80;
    z.k += 1;
    z.zoomX = int32_t(uint32_t(z.zoomX) - uint32_t(z.speed));
    z.accumulator = int32_t(uint32_t(z.accumulator) + uint32_t(z.k));
    z.angle = z.accumulator / 2;
    z.zoomY = int32_t(uint32_t(z.zoomY) - 2 * uint32_t(z.speed));
  }
  const int32_t c = cosOf(cos, uint32_t(z.angle));
  const int32_t s = minusSinOf(cos, uint32_t(z.angle));
  TextureMapping& map = z.map;
  // The first angle is 65537 / 2 = 32768, half a turn, where the cosine is -1; negating it makes
  // the first step across run forwards.
  map.m0 = mul30(-c, z.zoomX);
  map.m1 = mul30(-s, z.zoomY);
  const int32_t m2 = mul30(c, z.zoomY);
  const int32_t m3 = mul30(s, z.zoomX);
  map.d0 = map.d1 = 0;
  for (int r = 0; r < 200; ++r) {
    const uint32_t j = uint32_t(r - 100);
    map.u[r] = kCentreU - 160 * uint32_t(map.m0) + j * uint32_t(m3);
    map.v[r] = kCentreV - 160 * uint32_t(map.m1) - j * uint32_t(m2);
  }
}

void buildZoomTexture(pc::Machine& m, uint8_t* texture) {
  std::memset(texture, 0, 65536);
  uint8_t row[80];
  for (int q = 0; q < 4; ++q) {
    runtime::writeGraphics(m, 0x04, uint8_t(q));  // read map select
    for (uint32_t r = 0; r < kPictureRows; ++r) {
      m.readBlock(runtime::kVideoBase + 48000 + 2 * r * 80, row, 80);
      for (int i = 0; i < 80; ++i) texture[(14 + r) * 512 + 96 + 4 * i + q] = row[i];
    }
  }
}

void spinningZoom(IntroPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  if (rt.stopKey != runtime::kStopNone) return;
  uint8_t* texture = rt.ram(part.zoomTexture, 65536);
  buildZoomTexture(m, texture);
  ZoomState z;
  part.drawPage = 0;
  zoomUpdate(z, rt.cosTable, 1);
  while (rt.stopKey == runtime::kStopNone) {
    rt.playerCommand(2);
    uint32_t n = rt.waitFrames(1);
    for (int i = 0; i < 5; ++i) rt.playerCommand(2);
    mapRows(m, part.drawPage, z.map, texture, TextureLayout::k512x128);
    runtime::setStartAddress(m, uint16_t(part.drawPage));
    part.drawPage = nextDrawPage(part.drawPage);
    zoomUpdate(z, rt.cosTable, n);
    if (zoomEnded(z)) return;
  }
}

}  // namespace intro
