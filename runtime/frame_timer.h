// The frame timer: the system timer reprogrammed to fire 512 clocks before
// each vertical retrace, so that the interrupt can write a queued start
// address and the changed palette entries while the CRTC and the DAC are
// about to show a new frame, count the frame, and run the effect's hook.
// Its interrupts are never passed on, so the DOS clock stands still while
// it runs (restoreClock puts it right at the end).
#pragma once

#include <cstdint>
#include <functional>

#include "pc/machine.h"
#include "runtime/memory.h"

namespace runtime {

constexpr int kPaletteBytes = 768;

class FrameTimer {
 public:
  FrameTimer(pc::Machine& machine, Memory& memory);
  ~FrameTimer();
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  // Measures the frame period against the retrace and starts the timer one
  // 512-clock step short of it. Every caller passes 0.
  void startFrameTimer(int unused = 0);
  // Standard timer rate and the previous IRQ0 handler back (nothing when the
  // timer is not running).
  void stopFrameTimer();
  bool running() const { return running_; }

  // Frames since the previous call; waits until at least n have passed, and
  // restarts the timer from the retrace when n + 2 frames went by on the
  // display without it counting them.
  uint32_t waitFrames(uint32_t n);
  // Count 0 does nothing; the hardware changes at the next retrace.
  void queuePalette(const uint8_t* source, int first, int count);
  void queueStartAddress(uint16_t address);
  // waitFrames(frames), show drawPage from the next frame on, and move
  // drawPage to the next of three pages.
  uint32_t flipPage(uint32_t firstPage, uint32_t pageSize, uint32_t frames);

  // The per-frame hook, called inside the interrupt with interrupts on.
  // Effects save it, install their own and put the saved one back.
  std::function<void()> frameHook = [] {};
  uint32_t drawPage = 0;

  uint16_t framePeriod() const { return framePeriod_; }
  uint16_t timerPeriod() const { return timerPeriod_; }
  uint32_t frameCount() const { return frameCount_; }
  // The wanted palette and the shadow of what the DAC holds (768 bytes each,
  // null before the first start).
  uint8_t* wantedPalette();
  uint8_t* shadowPalette();
  int dirtyFirst() const { return dirtyFirst_; }
  int dirtyLast() const { return dirtyLast_; }

 private:
  void interrupt();
  // Writes the changed entries from `from` to dirtyLast; with stopAtRetrace,
  // stops once the retrace has begun and returns where it stopped.
  int uploadPalette(int from, bool stopAtRetrace);
  void loadCounter(uint16_t count);
  uint16_t readCounter();

  pc::Machine& machine_;
  Memory& memory_;
  pc::FarPtr entry_{};
  pc::FarPtr previous_{};
  bool running_ = false;

  uint16_t framePeriod_ = 0;
  uint16_t timerPeriod_ = 0;
  uint8_t enabled_ = 0;
  uint8_t busy_ = 0;
  uint32_t frameCount_ = 0;
  uint32_t frameMark_ = 0;
  uint32_t palettes_ = 0;  // wanted, then shadow, 1536 bytes from allocAny
  int16_t dirtyFirst_ = 256;
  int16_t dirtyLast_ = 0;
  uint16_t queuedStart_ = 0;
  uint8_t startPending_ = 0;
};

}  // namespace runtime
