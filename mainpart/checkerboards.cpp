/*
 * Shows a turning, zooming checkerboard with older boards behind it as upside-down echoes. For
 * each pass of the loop, boardFrame turns the motion's angles into a start point and step per row
 * and moves the angles on, and drawBoard turns those into a one-bit image. The image goes to plane
 * 3 and stays in a ring of buffers until its slot comes round again, when it is copied to one of
 * planes 0 to 2 just before being overwritten. The palette mixes the four planes by counting the
 * echoes at a pixel.
 */
#include "mainpart/checkerboards.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/cos_table.h"
#include "runtime/fixed_point.h"
#include "runtime/vga_services.h"

namespace mainpart {

namespace {

// With sines scaled to 2^30, the zoom runs from 0x41000000 to 0x49000000, so it never nears zero
// or the sign bit.
constexpr uint32_t kZoomBase = 0x45000000u;
constexpr int32_t kZoomSwing = 0x4000000;
constexpr int64_t kOffsetBase = 0x40000000;
constexpr int32_t kOffsetSwing = 0x40000000;
constexpr char kNoMemory[] = "Error pidiendo memoria.\r\n";

using runtime::cosOf;
using runtime::minusSinOf;
using runtime::mul30Wide;
// The same 32 bits read as unsigned, so that sums and products wrap.
uint32_t asUnsigned(int32_t v) { return uint32_t(v); }

void selectPlanes(pc::Machine& m, uint8_t mask) { runtime::writeSequencer(m, 0x02, mask); }

}  // namespace

// Sixteen colours of three 6-bit values. The index bits are the planes: bits 0 to 2 are echoes,
// bit 3 is the current board.
std::array<uint8_t, 48> boardPalette() {
  std::array<uint8_t, 48> p{};
  for (int i = 0; i < 16; ++i) {
    int k = (i & 1) + (i >> 1 & 1) + (i >> 2 & 1);
    // Three echoes together count as a lit board, so colours 7 and 15 are equal. Colour 9 has k =
    // 1 and h = 1, giving 27, 45, 15.
    int h = (i >> 3 & 1) | (k == 3);
    p[3 * i] = uint8_t((2 * k + h) * 63 / 7);
    p[3 * i + 1] = uint8_t((4 * h + k) * 63 / 7);
    p[3 * i + 2] = uint8_t((k + h) * 63 / 8);
  }
  return p;
}

// The frame is computed from the angles as they stand, and only then do they advance by n frames;
// the caller has already added n to motion.time.
BoardFrame boardFrame(const runtime::CosTable& cos, BoardMotion& motion, uint32_t n) {
  const auto& a = motion.a;
  const uint32_t t = motion.time;
  BoardFrame f;
  uint32_t zoom = uint32_t((int64_t(minusSinOf(cos, a[2])) * kZoomSwing) >> 30) + kZoomBase;
  int32_t w = mul30Wide(minusSinOf(cos, a[5]), zoom / 20);
  // w is at most zoom / 20 either way, so the length stays positive, between about zoom / 180 and
  // 19 zoom / 180, and the board never flips through zero.
  int32_t length = w + int32_t(zoom / 18);
  f.du = mul30Wide(cosOf(cos, a[1]), length);
  f.dv = mul30Wide(minusSinOf(cos, a[1]), length);
  // 0 ... 2^31: kept in 64 bits, so that the full swing does not turn into
  // -2^31 and throw the board across the screen for a frame.
  int64_t swing = kOffsetBase + mul30Wide(cosOf(cos, a[3]), kOffsetSwing);
  // Wrapping is harmless: only the top bit of a coordinate picks the square, so the pattern
  // repeats every 2^32.
  f.ou = int32_t(asUnsigned(mul30Wide(cosOf(cos, a[4]), swing)) * 7u);
  f.ov = int32_t(asUnsigned(mul30Wide(minusSinOf(cos, a[4]), swing)) * 7u);
  // The bend fades in over the first 300 frames: t = 150 gives 64, half strength.
  int32_t r1 = t <= 300 ? int32_t(t * 128 / 300) : 128;
  // Dividing by 256 before multiplying by r1 keeps the product within 32 bits.
  f.bu = mul30Wide(minusSinOf(cos, a[7]), (f.du / 256) * r1 / 128);
  f.bv = mul30Wide(minusSinOf(cos, a[7]), (f.dv / 256) * r1 / 128);
  // The wave starts after the bend is complete: 0 before 400, 64 at 550, 128 from 700 on.
  int32_t r2 = t < 400 ? 0 : t <= 700 ? int32_t((t - 400) * 128 / 300) : 128;

  const int32_t waveU = -8 * r2 * (f.dv / 128), waveV = -8 * r2 * (f.du / 128);
  for (int32_t y = -100; y < 100; ++y) {
    uint32_t uy = asUnsigned(y);
    // (du, dv) is the step along a row and (dv, -du) the step down, so the board turns about the
    // screen's middle, where u, v is near ou, ov. The bend adds bu y² to u and takes bv y² from v.
    uint32_t u = 0u - 160u * asUnsigned(f.du) + asUnsigned(f.ou) +
                 (asUnsigned(f.bu) * uy + asUnsigned(f.dv)) * uy +
                 asUnsigned(mul30Wide(minusSinOf(cos, uy * 209u + asUnsigned(a[6])), waveU));
    uint32_t v = (asUnsigned(f.du) + asUnsigned(f.bv) * uy) * (0u - uy) - 160u * asUnsigned(f.dv) +
                 asUnsigned(f.ov) +
                 asUnsigned(mul30Wide(cosOf(cos, uy * 709u - 2u * asUnsigned(a[6])), waveV));
    f.u[size_t(y + 100)] = int32_t(u);
    f.v[size_t(y + 100)] = int32_t(v);
  }

  auto add = [&motion](int i, uint32_t d) { motion.a[i] = int32_t(asUnsigned(motion.a[i]) + d); };
  add(0, 113 * n);
  // Reads a[0] after its own advance, so these two lines must keep their order. The cosine makes
  // the turning speed swing between -231 and 231 a frame, so the board turns both ways.
  add(1, asUnsigned(mul30Wide(cosOf(cos, asUnsigned(motion.a[0])), int64_t(231) * n)));
  add(2, 199 * n);
  add(3, 153 * n);
  add(4, 87 * n);
  add(5, 103 * n);
  add(6, 57 * n);
  add(7, 133 * n);
  return f;
}

namespace {

// One row of 40 bytes: pixel x (from 0) is u + (x + 1) su against v + (x + 1)
// sv, set where the two differ in their top bit. Eight pixels a byte as
// two groups of four lanes, the group's rightmost pixel in lane 0, so the
// sign masks come out in screen order.
void drawBoardRow(uint32_t u, uint32_t v, uint32_t su, uint32_t sv, uint8_t* row) {
#if defined(__SSE2__)
  auto lanes = [](uint32_t base, uint32_t step, uint32_t first) {
    return _mm_set_epi32(int(base + first * step), int(base + (first + 1) * step),
                         int(base + (first + 2) * step), int(base + (first + 3) * step));
  };
  __m128i uLeft = lanes(u, su, 1), uRight = lanes(u, su, 5);
  __m128i vLeft = lanes(v, sv, 1), vRight = lanes(v, sv, 5);
  const __m128i uStep = _mm_set1_epi32(int(8 * su)), vStep = _mm_set1_epi32(int(8 * sv));
  for (uint32_t b = 0; b < kBoardRowBytes; ++b) {
    // The sign of u ^ v is set where the top bits differ; movemask gathers four signs, lane 3, the
    // leftmost pixel, into bit 3.
    int left = _mm_movemask_ps(_mm_castsi128_ps(_mm_xor_si128(uLeft, vLeft)));
    int right = _mm_movemask_ps(_mm_castsi128_ps(_mm_xor_si128(uRight, vRight)));
    row[b] = uint8_t(left << 4 | right);
    uLeft = _mm_add_epi32(uLeft, uStep);
    uRight = _mm_add_epi32(uRight, uStep);
    vLeft = _mm_add_epi32(vLeft, vStep);
    vRight = _mm_add_epi32(vRight, vStep);
  }
#else
  for (uint32_t b = 0; b < kBoardRowBytes; ++b) {
    uint32_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      // Stepping before the test gives pixel 0 the value u + su, as in the vector branch.
      u += su;
      v += sv;
      bits = bits << 1 | (u ^ v) >> 31;
    }
    row[b] = uint8_t(bits);
  }
#endif
}

}  // namespace

void drawBoard(const BoardFrame& f, uint8_t* image) {
  for (uint32_t k = 0; k < uint32_t(kBoardRows); ++k) {
    uint32_t su = asUnsigned(f.du) + 2 * k * asUnsigned(f.bu),
             sv = asUnsigned(f.dv) + 2 * k * asUnsigned(f.bv);
    drawBoardRow(asUnsigned(f.u[2 * k]), asUnsigned(f.v[2 * k]), su, sv,
                 image + k * kBoardRowBytes);
  }
}

void checkerboards(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  rt.timer.stopFrameTimer();
  rt.playerCommand(0);
  // Releasing this mark at the end frees all the ring's images at once.
  runtime::MemoryMark mark = rt.markMemory();
  // The cube before leaves this mode; should it not have, the board still
  // needs the planes as four independent images.
  if (runtime::getVideoMode(m) != 0x0D) runtime::setPlanar16(m);
  runtime::clearVideo(m, 0, 65536);
  // Bits 5 and 6 belong to other timings and are kept. Clearing bit 7 and setting the low bits to
  // 3 makes each row four scan lines high, so 400 lines show 100 rows.
  runtime::writeCrtc(m, 0x09, uint8_t((runtime::readCrtc(m, 0x09) & 0x60) + 3));
  runtime::setStartAddress(m, 0);
  std::array<uint8_t, 48> palette = boardPalette();
  runtime::setPalette(m, 0, 16, palette.data());

  std::array<uint32_t, kBoardHistory> history{};
  for (uint32_t& image : history) {
    image = rt.allocPreferHigh(kBoardBytes);
    if (image == 0) rt.panic(kNoMemory);
    // Until the ring has gone round once, the echoes are copied from these zeros and stay empty.
    std::memset(rt.ram(image, kBoardBytes), 0, kBoardBytes);
  }
  rt.playerCommand(1);
  rt.pollPlayer(3);
  rt.timer.startFrameTimer(0);

  BoardMotion motion;
  uint32_t s = 0;
  do {
    rt.pollPlayer(6);
    uint32_t n = rt.waitFrames(1);
    motion.time += n;
    motion.frames += 1;
    uint8_t* image = rt.ram(history[s], kBoardBytes);
    // The board of 128 frames ago, upside down, into one echo plane.
    selectPlanes(m, uint8_t(1u << (motion.frames % 3)));
    for (uint32_t k = 0; k < uint32_t(kBoardRows); ++k)
      m.writeBlock(runtime::kVideoBase + (kBoardRows - 1 - k) * kBoardRowBytes,
                   image + k * kBoardRowBytes, kBoardRowBytes);
    BoardFrame f = boardFrame(rt.cosTable, motion, n);
    // Must follow the echo copy above, as it overwrites the old board in the same slot.
    drawBoard(f, image);
    selectPlanes(m, 0x08);
    m.writeBlock(runtime::kVideoBase, image, kBoardBytes);
    s = (s + 1) % kBoardHistory;
  } while (rt.stopKey == runtime::kStopNone && rt.player.playerMark(kBoardEndMark) == 0);

  // The loop leaves only plane 3 writable, so all four are enabled again before moving on.
  selectPlanes(m, 0x0F);
  rt.releaseMemory(mark);
  // Only a key stop needs the jump; otherwise the music itself has reached the end mark.
  if (rt.stopKey != runtime::kStopNone) rt.player.jumpUnlessMark(kBoardJumpMark, kBoardJumpTarget);
  runtime::setUnchained(m);
}

}  // namespace mainpart
