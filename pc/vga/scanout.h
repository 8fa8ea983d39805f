// Scan-out: the beam's position in the 70 Hz frame (449 lines of 800 dots,
// lines 0-399 displayed, vertical retrace on lines 412-413) and the picture
// it draws, one scan line at a time, from video memory through the CRTC's
// addressing and the attribute controller's colour path.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "pc/vga/vga_state.h"

namespace pc::vgahw {

constexpr int kDisplayLines = 400;
constexpr int kRetraceFirstLine = 412;
constexpr int kRetraceLastLine = 413;
constexpr int kActiveDots = 640;
constexpr int kMaxWidth = 720;

class Scanout {
 public:
  explicit Scanout(VgaState& state) : s_(state) {}

  // Time at which the beam enters the next unprocessed line; changes before
  // it cannot affect lines already drawn.
  Time nextLineTime() const { return nextLineTime_; }
  // The same two values in place, for the VGA's inline write path.
  const Time* nextLineTimeAddress() const { return &nextLineTime_; }
  bool* changedFlag() { return &changed_; }
  // Processes every line the beam has entered by time t (drawing lines
  // 0-399, latching at line 0, handing the frame over at line 400).
  void catchUp(Time t, Machine& machine);

  // Input status 1 (3DAh) at time t: bit 0 display disabled, bit 3 retrace.
  static uint8_t inputStatus(Time t);
  // Next time > now at which inputStatus changes or line 400 begins.
  static Time nextEvent(Time now);
  // Next time > now at which inputStatus bit 3 changes.
  static Time nextRetraceChange(Time now);
  // inputStatus and nextEvent from the line the beam is in after the last
  // catch-up (no division while the time stays in that line).
  uint8_t status(Time t) const {
    if (t < lineStartTime_ || t >= nextLineTime_) return inputStatus(t);
    uint8_t v = beamLine_ >= kDisplayLines || t >= activeEndTime_ ? 0x01 : 0x00;
    if (beamLine_ >= kRetraceFirstLine && beamLine_ <= kRetraceLastLine) v |= 0x08;
    return v;
  }
  Time next(Time now) const {
    if (now < lineStartTime_ || now >= nextLineTime_) return nextEvent(now);
    if (beamLine_ < kDisplayLines) return now < activeEndTime_ ? activeEndTime_ : nextLineTime_;
    // The line before the retrace, its last line and the frame's last line
    // end where the next event is.
    if (beamLine_ == kRetraceFirstLine - 1 || beamLine_ == kRetraceLastLine ||
        beamLine_ == kLinesPerFrame - 1)
      return nextLineTime_;
    return nextEvent(now);
  }

  uint64_t framesDone() const { return framesDone_; }
  const uint8_t* pixels() const { return pixels_.data(); }
  int width() const { return width_; }

  // A register the picture depends on or video memory changed (after the
  // lines already passed were drawn). DAC changes need no mark: the picture
  // holds DAC indices, and every line notes the DAC it was shown with.
  void markChanged() { changed_ = true; }
  // Changes so far: writes between two looks count as one change (the
  // writers only raise a flag, a plain store).
  uint64_t changes() {
    if (changed_) {
      ++changes_;
      changed_ = false;
    }
    return changes_;
  }

  // Draws scan line `line` of the current frame.
  void renderLine(int line);
  // Draws lines 0-399 at once with the present state (benchmarks, tools).
  void renderWholeFrame();

 private:
  // The line the beam enters next: drawn, or the frame handed over.
  void processLine(Machine& machine);
  void beginFrame();
  // Notes the DAC that line `line` is shown with.
  void noteDac(int line);
  void keepDac();  // a new DAC version for the frame's list
  void drawLine(int line);
  void advanceRow(int line);
  void deliver(Machine& machine);
  void renderText(uint8_t* out);
  // The CRTC's character counter to a video memory address, for the line
  // being drawn: shifted by the word/doubleword mode with the high bits
  // rotated in, then the row-scan substitutions of mode control bits 0/1.
  struct Addressing {
    unsigned shift = 0, highShift = 0;
    uint32_t lowMask = 0, andMask = 0xFFFF, orMask = 0;
    uint32_t operator()(uint32_t counter) const {
      counter &= 0xFFFF;
      return (((counter << shift) | ((counter >> highShift) & lowMask)) & andMask) | orMask;
    }
    bool operator==(const Addressing&) const = default;
  };
  Addressing addressing() const;
  // The graphics modes, given the line's addressing.
  void render256(uint8_t* out, const Addressing& g);
  void render16(uint8_t* out, const Addressing& g);
  // Whether the line's `chars` cells are first, first + stride, ... .
  bool straightRun(const Addressing& g, unsigned chars, uint32_t& first, unsigned& stride) const;
  // What a graphics line was drawn from: the next line with the same row
  // address, addressing and no change in between shows the same pixels.
  struct LineSource {
    int64_t frame = -1;
    int line = -1;
    uint32_t rowStart = 0;
    uint64_t changes = 0;
    Addressing addressing;
  };
  LineSource lastSource_;

  VgaState& s_;
  int64_t frame_ = 0;  // frame the beam is in
  int line_ = 0;       // next line of it to process
  int64_t nextLineDot_ = 0;
  Time nextLineTime_ = 0;
  // The line the beam is in after the last catch-up: from lineStartTime_
  // to nextLineTime_, its display part ending at activeEndTime_.
  int beamLine_ = 0;
  Time lineStartTime_ = kNever;
  Time activeEndTime_ = kNever;
  uint64_t framesDone_ = 0;

  // CRTC counters of the line being drawn
  uint32_t rowStart_ = 0;
  unsigned rowScan_ = 0;
  bool secondScan_ = false;

  int width_ = 720;
  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(size_t(kMaxWidth) * kDisplayLines, 0);
  // DAC versions seen during the frame and which one each line used
  std::vector<std::array<uint8_t, 768>> dacs_;
  size_t dacsUsed_ = 0;
  uint64_t dacSerialSeen_ = 0;
  // DAC version at the beginning of the previous frame: when the last line
  // still saw it, that frame and this one were shown with the same DAC.
  uint64_t dacSerialBegin_ = ~uint64_t(0);
  uint64_t dacSerialPreviousBegin_ = ~uint64_t(0);
  uint16_t lineDac_[kDisplayLines] = {};
  std::vector<const uint8_t*> lineDacPointers_;
  // Unchanged frames: when nothing changed since the previous frame began,
  // its picture is still in pixels_ and its lines are not drawn again (a
  // long jump of virtual time passes thousands of such frames).
  uint64_t changes_ = 0;
  bool changed_ = false;
  uint64_t changesAtBegin_ = ~uint64_t(0);
  bool repeating_ = false;  // this frame so far is the previous one again
  // The frame sink wants this frame's pixels; when it did not, pixels_ no
  // longer hold the last frame (so the next drawn frame is drawn whole).
  bool drawPixels_ = true;
  bool pixelsStale_ = false;
};

}  // namespace pc::vgahw
