// The morph's run: portraits flowing one into the next in the visible page.
#include <cstring>
#include <vector>

#include "mainpart/morph.h"
#include "mainpart/polygon.h"
#include "runtime/vga_services.h"

namespace mainpart {

namespace {

// State of one run over the data in part.morph. d.work holds three 64000-byte plane-separated
// images: the blend's output, the target warp and the source warp, all rewritten at each step.
struct MorphRun {
  MainPart& part;
  runtime::Runtime& rt;
  MainPart::MorphData& d;
  Polygon poly;
  // A portrait fills only the first 200 rows; the other 56 stay zero and complete the 256 readable
  // rows morphWarp requires.
  std::vector<uint8_t> window = std::vector<uint8_t>(65536, 0);  // the texture window

  uint8_t* output() { return rt.ram(d.work, 64000); }
  uint8_t* target() { return rt.ram(d.work + 64000, 64000); }
  uint8_t* source() { return rt.ram(d.work + 128000, 64000); }
  void mesh(int n, int32_t* out) {
    std::memcpy(out, rt.ram(d.mesh[n], kMorphMeshBytes), kMorphMeshBytes);
  }

  // Write mode 0, set/reset off, no logical function and a full bit mask: bytes reach the planes
  // chosen in sequencer register 2 unchanged.
  void writeModes() {
    pc::Machine& m = rt.machine;
    runtime::writeGraphics(m, 5, 0x00);
    runtime::writeGraphics(m, 1, 0x00);
    runtime::writeGraphics(m, 3, 0x00);
    runtime::writeGraphics(m, 8, 0xFF);
  }

  // x 0 ... 223 of the output buffer into the visible page.
  void copyOutput() {
    pc::Machine& m = rt.machine;
    writeModes();
    const uint8_t* out = output();
    // 56 bytes a plane are 224 pixels; the blend's last 8 columns are left out because the name
    // panel starts at byte 56.
    for (int p = 0; p < 4; ++p) {
      runtime::writeSequencer(m, 2, uint8_t(1 << p));
      for (int y = 0; y < 200; ++y)
        m.writeBlock(runtime::kVideoBase + y * 80, out + p * runtime::kPlaneBlock + y * 80, 56);
    }
    runtime::writeSequencer(m, 2, 0x0F);
  }

  void showPortrait(int n) {
    const uint8_t* texture = rt.ram(d.texture[n], kMorphTextureBytes);
    uint8_t* out = output();
    // Column x comes from texel x + 1: x = 5, y = 2 reads texel 518 and goes to plane 1, byte 161.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 232; ++x)
        out[(x & 3) * runtime::kPlaneBlock + y * 80 + (x >> 2)] = texture[y * 256 + x + 1];
    copyOutput();
  }

  // Draws every eighth row of the panel starting at row block, so blocks 0 ... 7 together fill it.
  void drawNameBlock(int n, int block) {
    pc::Machine& m = rt.machine;
    writeModes();
    const uint8_t* panel = rt.ram(d.name[n], kMorphNameBytes);
    for (int p = 0; p < 4; ++p) {
      runtime::writeSequencer(m, 2, uint8_t(1 << p));
      for (int y = block; y < 200; y += 8)
        m.writeBlock(runtime::kVideoBase + 56 + y * 80, panel + p * 4400 + y * 22, 22);
    }
    runtime::writeSequencer(m, 2, 0x0F);
  }

  void warp(uint8_t* dest, int x, const int32_t* between) {
    std::memcpy(window.data(), rt.ram(d.texture[x], kMorphTextureBytes), kMorphTextureBytes);
    int32_t own[2 * kMorphPoints];
    mesh(x, own);
    morphWarp(poly, dest, window.data(), between, own);
  }

  void blend(int p) {
    std::array<const uint8_t*, 16> tables;
    for (int k = 0; k < 16; ++k) tables[size_t(k)] = rt.ram(d.tables[size_t(k)], 65536);
    morphBlend(tables, p, source(), target(), output());
  }

  // Returns the display frames the morph took, or 0 once a stop key is seen, which run() takes as
  // the end.
  uint32_t morph(int a, int b) {
    uint32_t frames = 0;
    rt.waitFrames(0);
    if (rt.stopKey != runtime::kStopNone) return 0;
    int names = 0;
    int32_t meshA[2 * kMorphPoints], meshB[2 * kMorphPoints], between[2 * kMorphPoints];
    mesh(a, meshA);
    mesh(b, meshB);
    for (int p = 0; p <= 30;) {
      // One block a step from step 16 on; when steps are skipped, the blocks left over are drawn
      // after the loop.
      if (p >= 16 && names < 8) drawNameBlock(b, names++);
      rt.pollPlayer(runtime::kCatchUpPolls);
      inBetweenMesh(meshA, meshB, p, between);
      warp(target(), b, between);
      warp(source(), a, between);
      blend(p);
      copyOutput();
      if (rt.stopKey != runtime::kStopNone) return 0;
      frames += rt.waitFrames(1);
      // Progress follows the clock, 32 steps to 260 frames: after 40 frames e is 4, so a slow host
      // skips steps. p + 1 makes each pass advance even when e lags.
      int e = int((frames * 32) / 260);
      p = std::max(p + 1, e);
    }
    rt.pollPlayer(runtime::kCatchUpPolls);
    while (names < 8) drawNameBlock(b, names++);
    // Step 30 still holds 1/32 of the old colours on a mesh not quite b's own, so the unwarped
    // portrait replaces it.
    showPortrait(b);
    if (rt.stopKey != runtime::kStopNone) return 0;
    frames += rt.waitFrames(0);
    return frames;
  }

  void run() {
    pc::Machine& m = rt.machine;
    rt.pollPlayer(runtime::kCatchUpPolls);
    // With all 256 colours white, clearing the screen and drawing the first portrait stay
    // invisible until the fade.
    std::memset(part.palette.data(), 63, 768);
    runtime::setPalette(m, 0, 256, part.palette.data());
    runtime::clearVideo(m, 0, 65536);
    rt.timer.drawPage = 0;
    runtime::setStartAddress(m, 0);
    rt.rng.seedRandom(m);
    int current = int(rt.rng.random() % 7) + 1;
    showPortrait(current);
    for (int block = 0; block < 8; ++block) drawNameBlock(current, block);

    auto saved = rt.timer.frameHook;
    int fade = 0;
    const uint8_t* photo = rt.ram(d.palette, 768);
    rt.timer.frameHook = [&] {
      if (fade >= 64) return;
      runtime::stepToPalette(256, part.palette.data(), part.palette.data(), photo);
      rt.timer.queuePalette(part.palette.data(), 0, 256);
      fade += 1;
    };
    rt.pollPlayer(runtime::kCatchUpPolls);

    std::array<bool, kMorphPortraits> shown{};
    uint32_t hold = 70, last = 0;
    int count = 0;
    rt.waitFrames(0);
    for (;;) {
      count += 1;
      // The last morph's frames count towards the 260: one of 100 frames leaves 160 to hold. The
      // first portrait starts at 70 and waits 190.
      hold += last;
      shown[current] = true;
      while (hold < 260 && rt.stopKey == runtime::kStopNone) {
        hold += rt.waitFrames(0);
        rt.pollPlayer(1);
      }
      int previous = current;
      hold = 0;
      // Portraits 1 ... 7 come in random order, none twice, and portrait 0 is last. Without this
      // case the search below would never end once all seven are shown.
      if (count >= 7) {
        current = 0;
      } else {
        do current = int(rt.rng.random() % 7) + 1;
        while (shown[current]);
      }
      if (previous == 0 || rt.stopKey != runtime::kStopNone) break;
      last = morph(previous, current);
      if (last == 0) break;
    }
    for (uint8_t mark : {uint8_t(0x15), uint8_t(0x16)})
      while (rt.player.playerMark(mark) == 0 && rt.stopKey == runtime::kStopNone) {
        rt.pollPlayer(1);
        rt.waitFrames(0);
      }
    // Restored before the release, because the hook reads photo in that memory and fade on this
    // stack.
    rt.timer.frameHook = saved;
    rt.releaseMemory(d.mark);
    // Another morphRun without a new set-up now returns at once instead of reading released
    // memory.
    d.ready = false;
    rt.pollPlayer(runtime::kCatchUpPolls);
  }
};

}  // namespace

void morphWarp(Polygon& poly, uint8_t* dest, const uint8_t* texture, const int32_t* between,
               const int32_t* own) {
  std::memset(dest, kMorphUncovered, 64000);
  poly.texture = texture;
  poly.polyTextured = 1;
  poly.polyTarget = dest;
  for (const MorphPolygon& shape : kMorphMesh) {
    poly.polyCount = uint32_t(shape.count);
    for (int j = 0; j < shape.count; ++j) {
      int i = shape.points[size_t(j)];
      // Screen corners are relative to the centre (160, 100): (232, 200) becomes (72, 100).
      // Texture corners go in unshifted.
      poly.polyScreen[size_t(j)] = {int16_t(between[2 * i] - 160),
                                    int16_t(between[2 * i + 1] - 100)};
      poly.polyTexture[size_t(j)] = {int16_t(own[2 * i]), int16_t(own[2 * i + 1])};
    }
    polySetup(poly);
    fillTexturedPlanar(poly);
  }
}

void morphBlend(const std::array<const uint8_t*, 16>& tables, int p, const uint8_t* a,
                const uint8_t* b, uint8_t* out) {
  // The tables reach only to one half; past that a and b trade places. At p = 20, table 10 gives a
  // 11/32, which leaves b 21/32.
  const uint8_t* table = tables[size_t(p <= 15 ? p : 30 - p)];
  for (int plane = 0; plane < 4; ++plane)
    for (int y = 0; y < 200; ++y) {
      int row = plane * runtime::kPlaneBlock + y * 80;
      if (p <= 15)
        for (int k = row; k < row + 58; ++k) out[k] = table[b[k] * 256 + a[k]];
      else
        for (int k = row; k < row + 58; ++k) out[k] = table[a[k] * 256 + b[k]];
    }
}

void morphRun(MainPart& part) {
  if (!part.morph.ready) return;  // no set-up ran: nothing to show
  MorphRun run{part, part.rt, part.morph, {}};
  run.run();
}

}  // namespace mainpart
