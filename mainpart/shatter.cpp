/*
 * Breaks a white screen into flying triangles in front of a still picture. The picture and its
 * palette are loaded ahead of the run under a memory mark, and the run itself releases that mark.
 * Each pass of the run lays a fresh copy of the picture on a page that is not on show, moves and
 * fills the shards there, then queues the page for display. Meanwhile a timer hook fades palette
 * entry 255, the one colour the shards are filled with.
 */
#include "mainpart/shatter.h"

#include "formats/palette_format.h"
#include "runtime/vga_services.h"

namespace mainpart {

// Corner order matters: every triple is wound so that the cross product in stepShard starts
// negative. A triple listed the other way round would stop on its first step.
const std::array<std::array<PolyPoint, 3>, kShards> kShardCorners = {{
    {{{0, 0}, {49, 92}, {50, 0}}},          {{{86, 0}, {50, 0}, {49, 92}}},
    {{{158, 0}, {86, 0}, {120, 100}}},      {{{213, 0}, {158, 0}, {170, 40}}},
    {{{268, 0}, {213, 0}, {230, 70}}},      {{{320, 0}, {268, 0}, {230, 70}}},
    {{{0, 0}, {0, 68}, {49, 92}}},          {{{0, 68}, {0, 130}, {49, 92}}},
    {{{49, 92}, {0, 130}, {90, 150}}},      {{{0, 130}, {0, 200}, {90, 150}}},
    {{{49, 92}, {90, 150}, {120, 100}}},    {{{86, 0}, {49, 92}, {120, 100}}},
    {{{90, 150}, {0, 200}, {111, 200}}},    {{{210, 200}, {190, 137}, {111, 200}}},
    {{{190, 137}, {90, 150}, {111, 200}}},  {{{190, 137}, {120, 100}, {90, 150}}},
    {{{170, 40}, {158, 0}, {120, 100}}},    {{{230, 70}, {213, 0}, {170, 40}}},
    {{{280, 80}, {120, 100}, {190, 137}}},  {{{230, 70}, {120, 100}, {280, 80}}},
    {{{230, 70}, {170, 40}, {120, 100}}},   {{{320, 0}, {230, 70}, {320, 77}}},
    {{{320, 77}, {230, 70}, {280, 80}}},    {{{320, 140}, {320, 77}, {280, 80}}},
    {{{320, 140}, {280, 80}, {190, 137}}},  {{{287, 200}, {320, 200}, {320, 140}}},
    {{{190, 137}, {230, 160}, {320, 140}}}, {{{230, 160}, {190, 137}, {210, 200}}},
    {{{287, 200}, {230, 160}, {210, 200}}}, {{{320, 140}, {230, 160}, {287, 200}}},
}};

ShardTable launchShards(runtime::Random& rng) {
  // Only the first state word is fixed, so the launch can still vary with s1. The draws run push
  // x, push y, then x and y for each corner; adding or moving one shifts the later velocities.
  rng.s0 = 0x7A643876u;
  ShardTable shards;
  for (int i = 0; i < kShards; ++i) {
    Shard& s = shards[i];
    int32_t dx = int32_t(rng.random() % 311) - 155;
    int32_t dy = int32_t(rng.random() % 311) - 155;
    for (int k = 0; k < 3; ++k) {
      s.v[k].x = kShardCorners[i][k].x * 256;
      s.v[k].y = kShardCorners[i][k].y * 256;
    }
    // Away from the centre (160, 100), faster the farther out, with one
    // push for the whole shard and a little scatter per corner.
    for (ShardVertex& v : s.v) {
      // A corner at x = 0 gets -40960 / 132 = -310 outward; push (up to 155) and scatter (up to
      // 105) change that by at most 260, so it still starts to the left.
      v.vx = int32_t(rng.random() % 211) + (v.x - 40960) / 132 + dx - 105;
      v.vy = int32_t(rng.random() % 211) + (v.y - 25600) / 132 + dy - 105;
    }
    s.active = 1;
  }
  return shards;
}

namespace {

// The result is added to the position, not the velocity, so the draw inward stays at 200/256 pixel
// a step and does not build up.
int32_t pull(int32_t centre, int32_t at) {
  if (centre == at) return 400;
  return centre > at ? 200 : -200;
}

// One step: every corner flies on and is drawn in toward the centre; a
// shard that has collapsed through its centre and turned over stops.
void stepShard(Shard& s, Polygon& poly) {
  // The centre is taken before any corner moves, so all three are pulled toward the same point.
  int32_t cx = (s.v[0].x + s.v[1].x + s.v[2].x) / 3;
  int32_t cy = (s.v[0].y + s.v[1].y + s.v[2].y) / 3;
  for (int k = 0; k < 3; ++k) {
    ShardVertex& v = s.v[k];
    int32_t px = pull(cx, v.x), py = pull(cy, v.y);
    v.x += v.vx + px;
    v.y += v.vy + py;
    poly.polyScreen[k] = {int16_t(v.x / 256 - 160), int16_t(v.y / 256 - 100)};
  }
  const ShardVertex &a = s.v[0], &b = s.v[1], &c = s.v[2];
  // Unsigned products wrap where signed ones would be undefined on overflow. In whole pixels the
  // first shard starts at 1 * -92 - (-49 * -92) = -4600; the sign turns positive once the triangle
  // has flipped.
  int32_t cross = int32_t(uint32_t(c.x - b.x) * uint32_t(a.y - b.y) -
                          uint32_t(a.x - b.x) * uint32_t(c.y - b.y));
  s.active = cross <= 0 ? 1 : 0;
}

}  // namespace

void moveAndDrawShards(pc::Machine& m, ShardTable& shards, Polygon& poly, uint32_t f,
                       uint32_t drawPage) {
  poly.polyCount = 3;
  poly.polyTextured = 0;
  for (Shard& s : shards) {
    // A shard that had stopped before this frame has no corners of its own
    // in the vertex list: it is not drawn again.
    if (!s.active) continue;
    // f must be at least 1, because stepShard is what fills polyScreen. A shard that turns over
    // part way stops stepping but is still drawn this once.
    for (uint32_t step = 0; step < f && s.active; ++step) stepShard(s, poly);
    polySetup(poly);
    fillFlatUnchained(poly, m, drawPage, 255);
    // Height is tested once per drawn frame, not per step, so the moment a flat shard stops
    // depends on f.
    if (poly.maxY - poly.minY < 4) s.active = 0;
  }
}

void fadeShardColour(uint8_t* rgb) {
  // Green falls only while blue does, so black is reached only if green starts no higher than
  // blue.
  if (rgb[2] > 0) {
    --rgb[2];
    if (rgb[1] > 0) --rgb[1];
  } else if (rgb[0] > 0) {
    --rgb[0];
  }
}

void loadShatterPicture(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  // The mark comes before the allocation, so releasing it gives the block back too.
  part.shatterMark = rt.markMemory();
  uint32_t block = rt.allocOrPanic(kShatterBlock, "Memoria en BOUM");
  part.shatterPicture = block;
  part.shatterPalette = block + 64000;
  rt.loadFile("orblord.pix", block, 64000);
  rt.loadFile("orblord.pal", block + 64000, formats::kPaletteBytes);
}

void screenShatter(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  if (part.shatterPicture == 0) {  // no picture was loaded: nothing to break
    rt.releaseMemory(part.shatterMark);
    return;
  }
  ShardTable shards = launchShards(rt.rng);

  runtime::setStartAddress(m, 0);
  // With all 256 entries white, the mode change and the page fills below cannot be seen.
  part.palette.fill(63);
  runtime::setPalette(m, 0, 256, part.palette.data());
  rt.waitFrames(0);
  rt.playerCommand(2);
  rt.waitFrames(1);
  runtime::unchain(m);
  rt.playerCommand(2);
  rt.playerCommand(2);
  rt.waitFrames(1);

  // Page 0, all colour 255, stays white; the picture waits on page 48000.
  runtime::fillVideo(m, 0, 65536, 255);
  runtime::putChunky(m, 48000, part.shatterPicture, 16000);
  uint32_t paletteLinear = part.shatterPalette;
  uint8_t* palette = rt.ram(paletteLinear, 768);
  // Entry 255 stays white so that page 0 does not change when the picture's palette replaces the
  // white one.
  palette[765] = palette[766] = palette[767] = 63;
  runtime::setPalette(m, 0, 256, palette);
  rt.waitFrames(0);
  for (int i = 0; i < 4; ++i) rt.playerCommand(2);
  rt.waitFrames(1);

  uint32_t elapsed = 0;
  uint32_t drawPage = 32000;
  auto savedHook = rt.timer.frameHook;
  rt.timer.frameHook = [&rt, paletteLinear] {
    uint8_t* entry = rt.ram(paletteLinear + 765, 3);
    fadeShardColour(entry);
    rt.timer.queuePalette(entry, 255, 1);
  };
  Polygon poly;
  do {
    rt.playerCommand(2);
    uint32_t f = rt.waitFrames(1);
    elapsed += f;
    for (int i = 0; i < 5; ++i) rt.playerCommand(2);
    // The copy wipes out the shards left on this page from its last turn.
    runtime::copyVideo(m, drawPage, 48000, 16000);
    moveAndDrawShards(m, shards, poly, f, drawPage);
    rt.timer.queueStartAddress(uint16_t(drawPage));
    // The pages go 32000, 0, 16000 and round again; 48000 is never drawn on, which is why it can
    // be shown clean at the end.
    drawPage = drawPage == 32000 ? 0 : drawPage + 16000;
  } while (elapsed <= 240 && rt.stopKey == runtime::kStopNone);

  rt.releaseMemory(part.shatterMark);
  part.shatterPicture = part.shatterPalette = 0;
  rt.timer.frameHook = savedHook;
  rt.timer.queueStartAddress(48000);
  rt.playerCommand(2);
  rt.waitFrames(0);
  rt.waitFrames(1);
}

}  // namespace mainpart
