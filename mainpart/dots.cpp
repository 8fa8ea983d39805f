#include "mainpart/dots.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mainpart/dots_title.h"
#include "runtime/cos_table.h"
#include "runtime/fixed_point.h"
#include "runtime/vga_services.h"

namespace mainpart {

namespace {

constexpr uint32_t kCentre = 100 * 320 + 160;
constexpr uint32_t kLast = 63999;

using runtime::mul30;

Dot loadDot(const uint8_t* dots, uint32_t slot) {
  Dot d;
  std::memcpy(&d.r, dots + 4 * slot, 2);
  std::memcpy(&d.p, dots + 4 * slot + 2, 2);
  return d;
}
void storeDot(uint8_t* dots, uint32_t slot, Dot d) {
  std::memcpy(dots + 4 * slot, &d.r, 2);
  std::memcpy(dots + 4 * slot + 2, &d.p, 2);
}
uint32_t loadPosition(const uint8_t* positions, uint32_t slot) {
  uint32_t v;
  std::memcpy(&v, positions + 4 * slot, 4);
  return v;
}
void storePosition(uint8_t* positions, uint32_t slot, uint32_t v) {
  std::memcpy(positions + 4 * slot, &v, 4);
}

// The counter's corner: rows 191-199 from column 272 on. Everywhere else the
// screen holds the hit buffer between frames.
constexpr uint32_t kCornerRow = 191, kCornerColumn = 272;
constexpr uint32_t kCornerWidth = 320 - kCornerColumn;
constexpr uint32_t kCornerStart = kCornerRow * 320;

// A frame's changes to the hit buffer, sent to the screen in rows once the
// frame's pass is done. None of the pass's writes is a poll point, so only
// what video memory holds at the end counts: the changed range outside the
// corner goes from the hit buffer, and inside the corner only the pixels a
// dot wrote, so that the counter's digits stay where no dot went.
class HitWriter {
 public:
  explicit HitWriter(uint8_t* hits) : hits_(hits) {}
  // A dot leaves o for q: the flag of its kind off and the count down at o,
  // on and up at q; the reflected dot likewise at the mirrored places.
  void move(uint32_t o, uint32_t q) {
    uint8_t* h = hits_;
    h[kLast - o] = uint8_t((h[kLast - o] & 0x7F) - 1);
    h[o] = uint8_t((h[o] & 0xBF) - 1);
    h[kLast - q] = uint8_t((h[kLast - q] | 0x80) + 1);
    h[q] = uint8_t((h[q] | 0x40) + 1);
    changed(o);
    changed(q);
  }
  // A new dot at q: counted, no flag yet.
  void enter(uint32_t q) {
    uint8_t* h = hits_;
    h[kLast - q] = uint8_t(h[kLast - q] + 1);
    h[q] = uint8_t(h[q] + 1);
    changed(q);
  }
  void send(pc::Machine& m) const {
    if (low_ >= high_) return;
    uint32_t above = std::min(high_, kCornerStart);
    if (low_ < above) m.writeBytes(runtime::kVideoBase + low_, hits_ + low_, above - low_);
    for (uint32_t row = kCornerStart; row < high_; row += 320) {
      uint32_t from = std::max(low_, row), to = std::min(high_, row + kCornerColumn);
      if (from < to) m.writeBytes(runtime::kVideoBase + from, hits_ + from, to - from);
    }
    if (!cornerWritten_) return;
    for (uint32_t i = 0; i < corner_.size(); ++i) {
      if (!corner_[i]) continue;
      uint32_t offset = kCornerStart + i / kCornerWidth * 320 + kCornerColumn + i % kCornerWidth;
      m.write8(runtime::kVideoBase + offset, hits_[offset]);
    }
  }

 private:
  // Offset p and its mirror were written. The lower of the two is in the
  // screen's upper half, so only the higher can be in the corner.
  void changed(uint32_t p) {
    uint32_t lo = std::min(p, kLast - p), hi = std::max(p, kLast - p);
    low_ = std::min(low_, lo);
    high_ = std::max(high_, hi + 1);
    if (hi >= kCornerStart && hi % 320 >= kCornerColumn) {
      corner_[(hi - kCornerStart) / 320 * kCornerWidth + hi % 320 - kCornerColumn] = 1;
      cornerWritten_ = true;
    }
  }

  uint8_t* hits_;
  uint32_t low_ = UINT32_MAX, high_ = 0;
  std::array<uint8_t, 9 * kCornerWidth> corner_{};
  bool cornerWritten_ = false;
};

void drawCounter(pc::Machine& m, uint32_t points) {
  uint8_t row[8];
  for (int j = 0; j < 5 && points > 0; ++j, points /= 10) {
    const auto& glyph = kDotDigits[points % 10];
    uint32_t column = uint32_t(312 - 10 * j);
    for (int y = 0; y < 9; ++y) {
      for (int b = 0; b < 8; ++b) row[b] = (glyph[y] << b) & 0x80 ? 255 : 0;
      m.writeBlock(runtime::kVideoBase + uint32_t(191 + y) * 320 + column, row, 8);
    }
  }
}

}  // namespace

const std::array<std::array<uint8_t, 9>, 10> kDotDigits = {{
    {0x6C, 0x82, 0x82, 0x82, 0x00, 0x82, 0x82, 0x82, 0x6C},
    {0x60, 0x10, 0x10, 0x10, 0x00, 0x10, 0x10, 0x10, 0x00},
    {0x6C, 0x02, 0x02, 0x02, 0x0C, 0x20, 0x40, 0x40, 0x6C},
    {0x6C, 0x02, 0x02, 0x02, 0x0C, 0x02, 0x02, 0x02, 0x6C},
    {0x00, 0x82, 0x82, 0x82, 0x6C, 0x02, 0x02, 0x02, 0x00},
    {0x6C, 0x80, 0x80, 0x80, 0x6C, 0x02, 0x02, 0x02, 0x6C},
    {0x6C, 0x80, 0x80, 0x80, 0x6C, 0x82, 0x82, 0x82, 0x6C},
    {0x6C, 0x04, 0x04, 0x08, 0x00, 0x10, 0x10, 0x10, 0x00},
    {0x6C, 0x82, 0x82, 0x82, 0x6C, 0x82, 0x82, 0x82, 0x6C},
    {0x6C, 0x82, 0x82, 0x82, 0x6C, 0x02, 0x02, 0x02, 0x6C},
}};

std::array<uint8_t, 768> dotsPalette() {
  std::array<uint8_t, 768> p{};
  auto set = [&p](int i, int r, int g, int b) {
    p[3 * i] = uint8_t(r);
    p[3 * i + 1] = uint8_t(g);
    p[3 * i + 2] = uint8_t(b);
  };
  for (int i = 9; i < 64; ++i) set(i, 48, 40, 48);
  for (int i = 73; i < 128; ++i) set(i, 48, 48, 63);
  for (int i = 137; i < 192; ++i) set(i, 0, 63, 48);
  for (int i = 201; i < 256; ++i) set(i, 63, 54, 63);
  set(0, 0, 0, 0);
  set(64, 63, 0, 0);
  set(128, 63, 0, 63);
  set(192, 63, 54, 63);
  for (int j = 0; j < 8; ++j) {
    int t = 4 * j + 35;
    set(1 + j, t * 48 / 63, t * 40 / 63, t * 48 / 63);
    set(65 + j, 48, (5 * j + 28) * 48 / 63, t);
    set(129 + j, 0, t, 48);
    set(193 + j, 63, 54, 63);
  }
  return p;
}

Dot makeDot(const runtime::CosTable& cos, uint32_t k) {
  auto c = [&cos](uint32_t angle) { return runtime::cosOf(cos, uint16_t(angle)); };
  int32_t a1 = c(7324 + 99 * k), a2 = c(2354 + 147 * k), a3 = c(13723 + 119 * k);
  int32_t a4 = c(755 + 137 * k), a5 = c(1235 + 203 * k);
  Dot d;
  d.r = int16_t(mul30(mul30(a1, a2), 159));
  int32_t y = mul30(mul30(a3, a4) / 2 + a5 / 2, 99);
  d.p = int16_t((y * 320) % 63840);
  return d;
}

uint16_t dotOffset(const runtime::CosTable& cos, Dot dot, uint16_t theta) {
  return uint16_t(uint32_t(mul30(dot.r, runtime::cosOf(cos, theta))) + kCentre +
                  uint32_t(int32_t(dot.p)));
}

void drawDotsFrame(runtime::Runtime& rt, DotsState& s) {
  pc::Machine& m = rt.machine;
  HitWriter hits(s.hits);
  uint16_t theta = s.baseAngle;
  // Erase the old pair and draw the new one, only for dots that moved.
  for (uint32_t slot = 0; slot < s.active; ++slot, theta = uint16_t(theta + 10)) {
    uint32_t q = dotOffset(rt.cosTable, loadDot(s.dots, slot), theta);
    uint32_t o = loadPosition(s.positions, slot);
    if (q == o) continue;
    hits.move(o, q);
    storePosition(s.positions, slot, q);
  }
  if (s.active < kDotSlots) {
    uint32_t now = std::min<uint32_t>(s.active + kDotsPerFrame * s.framesPassed, kDotSlots);
    for (uint32_t slot = s.active; slot < now; ++slot, theta = uint16_t(theta + 10)) {
      uint32_t q = dotOffset(rt.cosTable, loadDot(s.dots, slot), theta);
      hits.enter(q);
      storePosition(s.positions, slot, q);
    }
    s.active = now;
  }
  hits.send(m);
  drawCounter(m, 2 * s.active);
}

void advanceDots(runtime::Runtime& rt, DotsState& s) {
  // A slot that is already up moves to its new dot in the next move pass.
  for (uint32_t n = kDotsPerFrame * s.framesPassed; n > 0; --n, ++s.next)
    storeDot(s.dots, s.next % kDotSlots, makeDot(rt.cosTable, s.next));
  s.baseAngle = uint16_t(s.baseAngle + 150 * s.framesPassed);
}

void dotsEffect(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  runtime::MemoryMark mark = rt.markMemory();
  uint32_t dots = rt.allocOrPanic(4 * kDotSlots, "Memoria 1 en SP");
  uint32_t buffer = rt.allocOrPanic(64000, "Memoria 2 en SP");
  uint32_t positions = rt.allocOrPanic(4 * kDotSlots, "Memoria 3 en SP");

  dotsTitle(part, buffer);

  runtime::rechain(m);
  std::array<uint8_t, 768> palette = dotsPalette();
  runtime::setPalette(m, 0, 256, palette.data());
  DotsState s;
  s.dots = rt.ram(dots, 4 * kDotSlots);
  s.positions = rt.ram(positions, 4 * kDotSlots);
  s.hits = rt.ram(buffer, 64000);
  std::memset(s.hits, 0, 64000);
  runtime::setStartAddress(m, 0);
  rt.pollPlayer(runtime::kCatchUpPolls);
  for (uint32_t k = 0; k < 10; ++k) storeDot(s.dots, k, makeDot(rt.cosTable, k));

  while (rt.player.playerMark(0) == 0 && rt.stopKey == runtime::kStopNone) {
    rt.pollPlayer(runtime::kCatchUpPolls);
    drawDotsFrame(rt, s);
    s.framesPassed = rt.waitFrames(1);
    advanceDots(rt, s);
  }

  rt.releaseMemory(mark);
  runtime::unchain(m);
  if (rt.stopKey != runtime::kStopNone) rt.player.jumpUnlessMark(1, 0x083C);
}

}  // namespace mainpart
