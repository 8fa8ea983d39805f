#include "runtime/frame_timer.h"

#include <algorithm>
#include <cstring>

#include "pc/pmode.h"
#include "runtime/vga_services.h"

namespace runtime {

namespace {
constexpr uint16_t kPitCommand = 0x43, kPitChannel0 = 0x40;
constexpr uint16_t kPicCommand = 0x20, kPicMask = 0x21;
constexpr uint8_t kEoi = 0x20;
constexpr uint16_t kDacWrite = 0x3C8, kDacData = 0x3C9;
}  // namespace

FrameTimer::FrameTimer(pc::Machine& machine, Memory& memory) : machine_(machine), memory_(memory) {
  entry_ = machine_.registerEntry([this](pc::Regs&) { interrupt(); }, "frame timer");
}

FrameTimer::~FrameTimer() {
  // Only when unwinding past a running timer: the vector must not keep
  // pointing at this object. No port I/O here (it could unwind again).
  if (running_) machine_.pmode().setIrqHandler(0, previous_);
  machine_.unregisterEntry(entry_);
}

uint8_t* FrameTimer::wantedPalette() {
  return palettes_ ? machine_.ram(palettes_, 2 * kPaletteBytes) : nullptr;
}
uint8_t* FrameTimer::shadowPalette() {
  return palettes_ ? machine_.ram(palettes_ + kPaletteBytes, kPaletteBytes) : nullptr;
}

void FrameTimer::loadCounter(uint16_t count) {
  machine_.outb(kPitCommand, 0x36);  // channel 0, low then high byte, mode 3
  machine_.outb(kPitChannel0, uint8_t(count));
  machine_.outb(kPitChannel0, uint8_t(count >> 8));
}

uint16_t FrameTimer::readCounter() {
  machine_.outb(kPitCommand, 0x00);  // latch channel 0
  uint8_t lo = machine_.inb(kPitChannel0);
  uint8_t hi = machine_.inb(kPitChannel0);
  return uint16_t(lo | hi << 8);
}

void FrameTimer::startFrameTimer(int) {
  frameCount_ = 0;
  frameMark_ = 0;
  if (palettes_ == 0) {
    palettes_ = memory_.allocAny(2 * kPaletteBytes);
    if (palettes_ != 0)
      std::memset(machine_.ram(palettes_, 2 * kPaletteBytes), 0, 2 * kPaletteBytes);
  }
  if (running_) stopFrameTimer();

  uint8_t mask = machine_.inb(kPicMask);
  bool wasMasked = (mask & 1) != 0;
  machine_.outb(kPicMask, uint8_t(mask | 1));
  previous_ = machine_.pmode().irqHandler(0);
  machine_.pmode().setIrqHandler(0, entry_);
  running_ = true;

  machine_.cli();
  loadCounter(0);
  enabled_ = 0;
  // Start the counter at the beginning of a retrace ...
  while (inRetrace(machine_)) machine_.idle();
  while (!inRetrace(machine_)) machine_.idle();
  loadCounter(0);
  // ... and read how far it ran by the beginning of the next one.
  while (inRetrace(machine_)) machine_.idle();
  while (!inRetrace(machine_)) machine_.idle();
  uint16_t count = readCounter();
  // The counter steps by two in mode 3.
  framePeriod_ = uint16_t(((65536u - count) & 0xFFFFu) / 2);
  timerPeriod_ = uint16_t(framePeriod_ - 512);
  loadCounter(timerPeriod_);
  mask = machine_.inb(kPicMask);
  machine_.outb(kPicMask, uint8_t(wasMasked ? (mask | 1) : (mask & ~1)));
  enabled_ = 1;
  machine_.sti();
}

void FrameTimer::stopFrameTimer() {
  if (!running_) return;
  bool wasOn = machine_.interruptsEnabled();
  machine_.cli();
  enabled_ = 0;
  machine_.pmode().setIrqHandler(0, previous_);
  running_ = false;
  loadCounter(0);  // the standard 18.2 Hz
  if (wasOn) machine_.sti();
}

int FrameTimer::uploadPalette(int from, bool stopAtRetrace) {
  if (palettes_ == 0) return dirtyLast_ + 1;
  uint8_t* wanted = machine_.ram(palettes_, 2 * kPaletteBytes);
  uint8_t* shadow = wanted + kPaletteBytes;
  bool previousWritten = false;
  int i = from;
  for (; i <= dirtyLast_; ++i) {
    uint8_t* w = wanted + 3 * i;
    uint8_t* s = shadow + 3 * i;
    bool differs = false;
    for (int c = 0; c < 3; ++c) differs |= ((w[c] ^ s[c]) & 0x3F) != 0;
    if (differs) {
      // The DAC's index moves on by itself after each triple.
      if (!previousWritten) machine_.outb(kDacWrite, uint8_t(i));
      for (int c = 0; c < 3; ++c) {
        machine_.outb(kDacData, w[c]);
        s[c] = w[c];
      }
    }
    previousWritten = differs;
    if (stopAtRetrace && inRetrace(machine_)) return i + 1;
  }
  return i;
}

void FrameTimer::interrupt() {
  if (!enabled_ || busy_) {
    machine_.outb(kPicCommand, kEoi);
    return;
  }
  busy_ = 1;
  machine_.outb(kPicCommand, kEoi);
  if (startPending_) {
    writeCrtc(machine_, 0x0C, uint8_t(queuedStart_ >> 8));
    writeCrtc(machine_, 0x0D, uint8_t(queuedStart_));
    startPending_ = 0;
  }
  int first = std::max<int>(dirtyFirst_, 0);
  int kept = uploadPalette(first, true);
  while (!inRetrace(machine_)) {
  }
  ++frameCount_;
  loadCounter(timerPeriod_);
  uploadPalette(kept, false);
  dirtyFirst_ = 256;
  dirtyLast_ = 0;
  machine_.sti();
  frameHook();
  machine_.cli();
  busy_ = 0;
}

uint32_t FrameTimer::waitFrames(uint32_t n) {
  bool bit = inRetrace(machine_);
  uint64_t budget = 2ull * n + 4;
  uint32_t result;
  for (;;) {
    uint32_t passed = frameCount_ - frameMark_;
    if (passed >= n) {
      result = passed;
      break;
    }
    bool now = inRetrace(machine_);
    if (now != bit) {
      bit = now;
      if (--budget == 0) {
        // The timer lost its interrupts: restart it from the retrace. (A
        // stopped timer is left alone: IRQ0 is the BIOS clock's again.)
        if (running_) {
          while (inRetrace(machine_)) machine_.idle();
          while (!inRetrace(machine_)) machine_.idle();
          bool wasOn = machine_.interruptsEnabled();
          machine_.cli();
          loadCounter(framePeriod_);
          if (wasOn) machine_.sti();
        }
        result = n + 2;
        break;
      }
      continue;
    }
    machine_.idle();
  }
  frameMark_ = frameCount_;
  return result;
}

void FrameTimer::queuePalette(const uint8_t* source, int first, int count) {
  if (count <= 0 || first < 0 || first >= 256) return;
  count = std::min(count, 256 - first);
  // The buffers come with the first start; allocating them here could put
  // them under an effect's mark.
  if (palettes_ == 0) return;
  std::memcpy(machine_.ram(palettes_ + 3 * first, 3 * count), source, 3 * count);
  int last = first + count - 1;
  if (first < dirtyFirst_) dirtyFirst_ = int16_t(first);
  if (last > dirtyLast_) dirtyLast_ = int16_t(last);
}

void FrameTimer::queueStartAddress(uint16_t address) {
  queuedStart_ = address;
  startPending_ = 1;
}

uint32_t FrameTimer::flipPage(uint32_t firstPage, uint32_t pageSize, uint32_t frames) {
  uint32_t passed = waitFrames(frames);
  queueStartAddress(uint16_t(drawPage));
  drawPage += pageSize;
  if (drawPage >= firstPage + 3 * pageSize) drawPage = firstPage;
  return passed;
}

}  // namespace runtime
