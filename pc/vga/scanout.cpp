// Scan-out. A frame n begins at dot n * 359200; the beam enters line L at
// dot n * 359200 + L * 800. A line is drawn with the state in effect when
// the beam enters it, so a change made while the beam is inside line L shows
// from line L + 1. At line 0 the CRTC latches the start address and preset
// row scan; at line 400 the finished frame goes to the frame sink.
//   Addressing: the CRTC's character counter runs from the start address,
//   one step a character clock; the memory address is the counter shifted
//   left by 2 (doubleword mode, CRTC 14h bit 6; bits 13-12 rotate in), by 1
//   (word mode, CRTC 17h bit 6 clear; bit 13 or 15 rotates into bit 0) or
//   taken as is (byte mode). After the last scan line of a character row
//   (maximum scan line; each line twice under double scan) the row start
//   moves on by offset * 2. After line `line compare` the counter restarts
//   at 0 with row scan 0 (the split screen).
//   A character clock gives 4 dots in the 8-bit mode (one byte per plane),
//   8 dots in the 16-colour mode (a bit of each plane) and one text cell
//   (plane 0 character, plane 1 attribute, plane 2 glyph row) in text mode.
#include "pc/vga/scanout.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pc::vgahw {

namespace {

// bit (7 - k) of a plane byte to byte k of a 64-bit word, for the planar
// 16-colour mode
struct PlaneSpread {
  uint64_t v[256];
  constexpr PlaneSpread() : v() {
    for (unsigned b = 0; b < 256; ++b) {
      uint64_t w = 0;
      for (unsigned k = 0; k < 8; ++k)
        if (b & (0x80u >> k)) w |= uint64_t(1) << (8 * k);
      v[b] = w;
    }
  }
};
constexpr PlaneSpread kSpread;

// The chained 8-bit mode's line: cells first, first + 4, ... (doubleword
// addressing), four pixels each. Four cells a step in vector registers;
// the last cell of a step is loaded alone, so nothing past it is read.
void everyFourthCell(uint8_t* out, const uint32_t* cell, unsigned chars) {
  unsigned i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= chars; i += 4, cell += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + 8));
    const __m128i d = _mm_cvtsi32_si128(int(cell[12]));
    const __m128i ab = _mm_unpacklo_epi32(a, b);  // a0 b0 a1 b1
    const __m128i cd = _mm_unpacklo_epi32(c, d);  // c0 d0 c1 d1
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_unpacklo_epi64(ab, cd));
  }
#endif
  for (; i < chars; ++i, cell += 4) std::memcpy(out + 4 * i, cell, 4);
}

constexpr unsigned kFontMapOffset[8] = {0x0000, 0x4000, 0x8000, 0xC000,
                                        0x2000, 0x6000, 0xA000, 0xE000};

}  // namespace

uint8_t Scanout::inputStatus(Time t) {
  int64_t inFrame = dotsAt(t) % kDotsPerFrame;
  int line = int(inFrame / kDotsPerLine);
  int dot = int(inFrame % kDotsPerLine);
  uint8_t v = 0;
  if (line >= kDisplayLines || dot >= kActiveDots) v |= 0x01;
  if (line >= kRetraceFirstLine && line <= kRetraceLastLine) v |= 0x08;
  return v;
}

Time Scanout::nextEvent(Time now) {
  int64_t d = dotsAt(now);
  int64_t frameStart = d - d % kDotsPerFrame;
  int64_t inFrame = d - frameStart;
  int line = int(inFrame / kDotsPerLine);
  int dot = int(inFrame % kDotsPerLine);
  int64_t next;
  if (line < kDisplayLines)
    next = int64_t(line) * kDotsPerLine + (dot < kActiveDots ? kActiveDots : kDotsPerLine);
  else if (line < kRetraceFirstLine)
    next = int64_t(kRetraceFirstLine) * kDotsPerLine;
  else if (line <= kRetraceLastLine)
    next = int64_t(kRetraceLastLine + 1) * kDotsPerLine;
  else
    next = kDotsPerFrame;
  return timeOfDots(frameStart + next);
}

Time Scanout::nextRetraceChange(Time now) {
  int64_t d = dotsAt(now);
  int64_t frameStart = d - d % kDotsPerFrame;
  int line = int((d - frameStart) / kDotsPerLine);
  int64_t next = line < kRetraceFirstLine ? int64_t(kRetraceFirstLine) * kDotsPerLine
                 : line <= kRetraceLastLine
                     ? int64_t(kRetraceLastLine + 1) * kDotsPerLine
                     : kDotsPerFrame + int64_t(kRetraceFirstLine) * kDotsPerLine;
  return timeOfDots(frameStart + next);
}

// Inline, as advanceRow: scan-out steps through them at every line.
inline void Scanout::noteDac(int line) {
  if (s_.dacSerial != dacSerialSeen_) [[unlikely]]
    keepDac();
  lineDac_[line] = uint16_t(dacsUsed_ - 1);
}

void Scanout::keepDac() {
  dacSerialSeen_ = s_.dacSerial;
  if (dacs_.size() <= dacsUsed_) dacs_.resize(dacsUsed_ + 1);
  dacs_[dacsUsed_++] = s_.dac;
}

inline void Scanout::advanceRow(int line) {
  if (line == crtcLineCompare(s_)) {
    rowStart_ = 0;
    rowScan_ = 0;
    secondScan_ = false;
    return;
  }
  if ((s_.crtc[9] & 0x80) && !secondScan_) {
    secondScan_ = true;
    return;
  }
  secondScan_ = false;
  if (rowScan_ >= unsigned(s_.crtc[9] & 0x1F)) {
    rowScan_ = 0;
    rowStart_ = (rowStart_ + s_.crtc[0x13] * 2u) & 0xFFFF;
  } else {
    ++rowScan_;
  }
}

inline void Scanout::processLine(Machine& machine) {
  const int line = line_;
  if (line == 0) {
    beginFrame();
    drawPixels_ = machine.frameSink()->needsPixels();
    if (!drawPixels_) {
      pixelsStale_ = true;
    } else if (pixelsStale_) {
      // The frames before were not drawn: this one is, whole.
      pixelsStale_ = false;
      repeating_ = false;
      lastSource_ = {};
    }
  }
  if (line < kDisplayLines) {
    // A change inside a repeated frame: from here on it is drawn anew.
    if (repeating_ && changes() != changesAtBegin_) repeating_ = false;
    noteDac(line);
    if (!repeating_ && drawPixels_) drawLine(line);
    advanceRow(line);
  } else if (line == kDisplayLines) {
    deliver(machine);
  }
  if (++line_ == kLinesPerFrame) {
    line_ = 0;
    ++frame_;
  }
  nextLineDot_ += kDotsPerLine;
}

void Scanout::catchUp(Time t, Machine& machine) {
  // Mostly called once a line (a waiting program wakes at every line):
  // then the time the beam entered that line is the last nextLineTime_,
  // and whether the beam left it too is one comparison.
  const Time entered = nextLineTime_;
  const Time after = timeOfDots(nextLineDot_ + kDotsPerLine);
  if (t >= entered && t < after) {
    processLine(machine);
    nextLineTime_ = after;
    lineStartTime_ = entered;
  } else {
    const int64_t d = dotsAt(t);
    while (nextLineDot_ <= d) processLine(machine);
    nextLineTime_ = timeOfDots(nextLineDot_);
    lineStartTime_ = timeOfDots(nextLineDot_ - kDotsPerLine);
  }
  beamLine_ = line_ == 0 ? kLinesPerFrame - 1 : line_ - 1;
  activeEndTime_ = timeOfDots(nextLineDot_ - kDotsPerLine + kActiveDots);
}

void Scanout::renderWholeFrame() {
  beginFrame();
  repeating_ = false;
  for (int line = 0; line < kDisplayLines; ++line) {
    renderLine(line);
    advanceRow(line);
  }
}

void Scanout::beginFrame() {
  // Text mode blinks (characters every 16 frames, the cursor every 8).
  const bool textMode = !(s_.attr[0x10] & 0x01);
  const bool samePhase = !textMode || ((frame_ - 1) >> 3) == (frame_ >> 3);
  repeating_ = changes() == changesAtBegin_ && samePhase;
  changesAtBegin_ = changes_;
  rowStart_ = crtcStartAddress(s_);
  rowScan_ = s_.crtc[8] & 0x1F;
  secondScan_ = false;
  const bool text = !(s_.attr[0x10] & 0x01);
  width_ = text ? ((s_.seq[1] & 0x01) ? 640 : 720) : 320;
  if (dacs_.empty()) dacs_.resize(1);
  dacs_[0] = s_.dac;
  dacsUsed_ = 1;
  dacSerialPreviousBegin_ = dacSerialBegin_;
  dacSerialBegin_ = dacSerialSeen_ = s_.dacSerial;
}

// Inline: drawLine keeps the fields in registers (a copy through memory of
// fields just stored one by one stalls on the store forwarding).
[[gnu::always_inline]] inline Scanout::Addressing Scanout::addressing() const {
  Addressing g;
  if (s_.crtc[0x14] & 0x40) {
    g.shift = 2, g.highShift = 14, g.lowMask = 3;
  } else if (!(s_.crtc[0x17] & 0x40)) {
    g.shift = 1, g.highShift = (s_.crtc[0x17] & 0x20) ? 15 : 13, g.lowMask = 1;
  }
  // Mode control bits 0/1 clear: row scan bits 0/1 replace address bits 13/14.
  if (!(s_.crtc[0x17] & 0x01)) g.andMask &= ~0x2000u, g.orMask |= (rowScan_ & 1) << 13;
  if (!(s_.crtc[0x17] & 0x02)) g.andMask &= ~0x4000u, g.orMask |= (rowScan_ & 2) << 13;
  return g;
}

void Scanout::renderLine(int line) {
  noteDac(line);
  drawLine(line);
}

void Scanout::drawLine(int line) {
  uint8_t* out = &pixels_[size_t(line) * width_];
  const bool blanked =
      !(s_.attrIndex & 0x20) || (s_.seq[1] & 0x20) || line > crtcVerticalDisplayEnd(s_);
  if (blanked) {
    std::memset(out, s_.overscan, width_);
  } else if (!(s_.attr[0x10] & 0x01)) {
    renderText(out);
  } else {
    // A scan line that reads what the line above read (double scan, or
    // a character row of several scan lines) with nothing changed since is
    // that line again.
    const uint64_t changesNow = changes();
    const Addressing g = addressing();
    if (line > 0 && lastSource_.frame == frame_ && lastSource_.line == line - 1 &&
        lastSource_.rowStart == rowStart_ && lastSource_.changes == changesNow &&
        lastSource_.addressing == g) {
      std::memcpy(out, out - width_, size_t(width_));
    } else if (s_.attr[0x10] & 0x40) {
      render256(out, g);
    } else {
      render16(out, g);
    }
    // Field by field, from registers.
    lastSource_.frame = frame_;
    lastSource_.line = line;
    lastSource_.rowStart = rowStart_;
    lastSource_.changes = changesNow;
    lastSource_.addressing = g;
    return;
  }
  lastSource_ = {};
}

// The characters of a line read cells first, first + stride ... when the
// addressing neither wraps nor rotates a high bit in along the line (the
// usual case): then the cells are read without the addressing per cell.
// One discontinuity is all a line of at most 180 characters can meet, and
// every kind moves the last cell away from where the straight run puts it.
bool Scanout::straightRun(const Addressing& g, unsigned chars, uint32_t& first,
                          unsigned& stride) const {
  if (chars == 0 || g.andMask != 0xFFFF || g.orMask != 0) return false;
  first = g(rowStart_);
  stride = 1u << g.shift;
  return g(rowStart_ + chars - 1) == first + (chars - 1) * stride;
}

void Scanout::render256(uint8_t* out, const Addressing& g) {
  const unsigned chars = std::min(unsigned(s_.crtc[1]) + 1, unsigned(width_) / 4);
  const uint32_t* vram = s_.vram.data();
  const uint8_t* colour = s_.colour256;
  uint32_t first = 0;
  unsigned stride = 0;
  const bool straight = straightRun(g, chars, first, stride);
  if (s_.colour256Identity) {
    // Bytes are DAC indices as they are: four pixels a word, plane 0 first
    // (the word's lowest byte on this little-endian host).
    static_assert(std::endian::native == std::endian::little);
    if (straight && stride == 1) {
      std::memcpy(out, vram + first, size_t(chars) * 4);
    } else if (straight && stride == 4) {
      everyFourthCell(out, vram + first, chars);
    } else if (straight) {
      const uint32_t* cell = vram + first;
      for (unsigned i = 0; i < chars; ++i, cell += stride) std::memcpy(out + 4 * i, cell, 4);
    } else {
      for (unsigned i = 0; i < chars; ++i) {
        const uint32_t w = vram[g(rowStart_ + i)];
        std::memcpy(out + 4 * i, &w, 4);
      }
    }
    out += chars * 4;
    std::memset(out, s_.overscan, width_ - chars * 4);
    return;
  }
  for (unsigned i = 0; i < chars; ++i) {
    const uint32_t w = straight ? vram[first + i * stride] : vram[g(rowStart_ + i)];
    out[0] = colour[w & 0xFF];
    out[1] = colour[(w >> 8) & 0xFF];
    out[2] = colour[(w >> 16) & 0xFF];
    out[3] = colour[w >> 24];
    out += 4;
  }
  std::memset(out, s_.overscan, width_ - chars * 4);
}

void Scanout::render16(uint8_t* out, const Addressing& g) {
  const unsigned chars = std::min(unsigned(s_.crtc[1]) + 1, unsigned(width_) / 8);
  const uint32_t* vram = s_.vram.data();
  const uint8_t* colour = s_.colour16;
  uint32_t first = 0;
  unsigned stride = 0;
  const bool straight = straightRun(g, chars, first, stride);
  // Eight pixels a cell, byte k of `eight` the pixel k; a cell equal to the
  // one before (flat areas) repeats its pixels. Neighbouring nibbles meet
  // in one byte for a two-pixel look-up.
  static_assert(std::endian::native == std::endian::little);
  const uint16_t* pairs = s_.colour16Pairs;
  uint32_t previous = 0;
  uint64_t eight = colour[0] * 0x0101010101010101ull;
  for (unsigned i = 0; i < chars; ++i) {
    const uint32_t w = straight ? vram[first + i * stride] : vram[g(rowStart_ + i)];
    if (w != previous) {
      previous = w;
      const uint64_t nibbles = kSpread.v[w & 0xFF] | kSpread.v[(w >> 8) & 0xFF] << 1 |
                               kSpread.v[(w >> 16) & 0xFF] << 2 | kSpread.v[w >> 24] << 3;
      const uint64_t joined = nibbles | nibbles >> 4;
      eight = uint64_t(pairs[joined & 0xFF]) | uint64_t(pairs[(joined >> 16) & 0xFF]) << 16 |
              uint64_t(pairs[(joined >> 32) & 0xFF]) << 32 |
              uint64_t(pairs[(joined >> 48) & 0xFF]) << 48;
    }
    std::memcpy(out, &eight, 8);
    out += 8;
  }
  std::memset(out, s_.overscan, width_ - chars * 8);
}

void Scanout::renderText(uint8_t* out) {
  const unsigned cellWidth = (s_.seq[1] & 0x01) ? 8 : 9;
  const unsigned chars = std::min(unsigned(s_.crtc[1]) + 1, unsigned(width_) / cellWidth);
  const uint32_t* vram = s_.vram.data();
  const uint8_t* colour = s_.colour16;
  const unsigned row = rowScan_ & 0x1F;
  const uint8_t mode = s_.attr[0x10];
  const bool blink = mode & 0x08;
  const bool lineGraphics = mode & 0x04;
  // Blinking characters: 16 frames shown, 16 hidden; the cursor twice as fast.
  const bool blinkHidden = (frame_ >> 4) & 1;
  const bool cursorShown = !((frame_ >> 3) & 1) && !(s_.crtc[0x0A] & 0x20) &&
                           row >= unsigned(s_.crtc[0x0A] & 0x1F) &&
                           row <= unsigned(s_.crtc[0x0B] & 0x1F);
  const uint32_t cursor = crtcCursorAddress(s_);
  const bool underlineRow = row == unsigned(s_.crtc[0x14] & 0x1F);
  const uint8_t mapSelect = s_.seq[3];
  const Addressing g = addressing();
  const unsigned mapA = kFontMapOffset[((mapSelect >> 3) & 4) | ((mapSelect >> 2) & 3)];
  const unsigned mapB = kFontMapOffset[((mapSelect >> 2) & 4) | (mapSelect & 3)];
  for (unsigned i = 0; i < chars; ++i) {
    const uint32_t counter = (rowStart_ + i) & 0xFFFF;
    const uint32_t w = vram[g(counter)];
    const unsigned ch = w & 0xFF;
    const unsigned at = (w >> 8) & 0xFF;
    const unsigned font = (at & 0x08) ? mapA : mapB;
    unsigned bits = (vram[(font + ch * 32 + row) & 0xFFFF] >> 16) & 0xFF;
    uint8_t fg = colour[at & 0x0F];
    uint8_t bg = colour[blink ? (at >> 4) & 7 : at >> 4];
    // The ninth dot repeats the eighth for the box-drawing range C0h-DFh
    // when line graphics are on; underline and cursor span the whole cell.
    bool ninth = lineGraphics && ch >= 0xC0 && ch <= 0xDF && (bits & 1);
    if (underlineRow && (at & 0x77) == 0x01) bits = 0xFF, ninth = true;
    if (blink && (at & 0x80) && blinkHidden) bits = 0, ninth = false;
    if (cursorShown && counter == cursor) bits = 0xFF, ninth = true;
    for (int k = 0; k < 8; ++k) out[k] = (bits & (0x80u >> k)) ? fg : bg;
    if (cellWidth == 9) out[8] = ninth ? fg : bg;
    out += cellWidth;
  }
  std::memset(out, s_.overscan, width_ - chars * cellWidth);
}

void Scanout::deliver(Machine& machine) {
  ++framesDone_;
  FrameSink* sink = machine.frameSink();
  if (!sink) return;
  FrameInfo info;
  info.number = uint64_t(frame_);
  info.time = timeOfDots(frame_ * kDotsPerFrame + int64_t(kDisplayLines) * kDotsPerLine);
  const auto& stack = machine.programStack();
  info.program = stack.empty() ? std::string_view() : std::string_view(stack.back());
  info.width = width_;
  info.height = kDisplayLines;
  info.pixels = pixels_.data();
  info.dac = dacs_[0].data();
  info.samePixels = repeating_;
  info.repeat = repeating_ && dacSerialSeen_ == dacSerialPreviousBegin_;
  if (dacsUsed_ > 1) {
    lineDacPointers_.resize(kDisplayLines);
    for (int l = 0; l < kDisplayLines; ++l) lineDacPointers_[l] = dacs_[lineDac_[l]].data();
    info.lineDac = lineDacPointers_.data();
  }
  sink->frame(info);
}

}  // namespace pc::vgahw
