// The keyboard and its controller. Bytes wait in the keyboard's queue and
// enter the controller's one-byte output buffer one at a time: a byte raises
// IRQ1 when it arrives, and the next one follows about a millisecond after
// the program has read the previous one from port 60h.
#include "pc/keyboard_controller.h"

#include <algorithm>
#include <cmath>

#include "pc/pic.h"

namespace pc {

namespace {
constexpr Time kByteGap = 1 * kMillisecond;
// Repeats are dropped while the keyboard's own buffer is this full (nobody
// reads port 60h), as a real keyboard does.
constexpr size_t kRepeatBufferLimit = 16;
// The DRAM refresh request toggles port 61h bit 4 every 15.085 us.
constexpr Time kRefreshToggle = 15085;
}  // namespace

KeyboardController::KeyboardController(Machine& machine) : machine_(machine) {}

void KeyboardController::queueMake(uint8_t code, bool extended) {
  if (extended) queue_.push_back(0xE0);
  queue_.push_back(code & 0x7F);
}

void KeyboardController::press(uint8_t code, bool extended) {
  Time now = machine_.now();
  advanceTo(now);
  queueMake(code, extended);
  heldCode_ = code & 0x7F;
  heldExtended_ = extended;
  nextRepeat_ = now + Time(delayMs_) * kMillisecond;
  deliver(now);
}

void KeyboardController::release(uint8_t code, bool extended) {
  Time now = machine_.now();
  advanceTo(now);
  if (extended) queue_.push_back(0xE0);
  queue_.push_back(uint8_t(code | 0x80));
  if (heldCode_ == (code & 0x7F) && heldExtended_ == extended) {
    heldCode_ = -1;
    nextRepeat_ = kNever;
  }
  deliver(now);
}

void KeyboardController::sendBytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) queue_.push_back(bytes[i]);
  deliver(machine_.now());
}

bool KeyboardController::drained() const { return queue_.empty() && !outputFull_; }

void KeyboardController::setTypematic(int delayMs, int repeatsPerTenSeconds) {
  delayMs_ = std::clamp(delayMs, 0, 10000);
  repeatsPerTenSeconds_ = std::clamp(repeatsPerTenSeconds, 1, 1000);
}

Time KeyboardController::repeatInterval() const { return 10 * kSecond / repeatsPerTenSeconds_; }

void KeyboardController::deliver(Time t) {
  if (outputFull_ || queue_.empty() || t < nextDelivery_) return;
  output_ = queue_.front();
  queue_.pop_front();
  outputFull_ = true;
  machine_.pic().raise(1);
}

uint8_t KeyboardController::readPort(uint16_t port) {
  Time now = machine_.now();
  switch (port) {
    case 0x60:
      if (outputFull_) {
        outputFull_ = false;
        nextDelivery_ = now + kByteGap;
      }
      return output_;  // an empty buffer still shows the last byte
    case 0x61: {
      bool refresh = (now / kRefreshToggle) & 1;
      return uint8_t((systemControl_ & 0x0F) | (refresh ? 0x10 : 0));
    }
    case 0x64:
      // bit 0 output full, bit 2 self-test passed, bit 4 keyboard enabled
      return uint8_t(0x14 | (outputFull_ ? 1 : 0));
    default:
      return 0xFF;
  }
}

void KeyboardController::writePort(uint16_t port, uint8_t value) {
  if (port == 0x61) {
    systemControl_ = value;  // bit 7 pulsed high then low acknowledges the byte
    return;
  }
  if (port != 0x60) return;  // controller commands at 64h are accepted and ignored
  // A byte to the keyboard: it answers every one with ACK (FAh). Set typematic
  // (F3h) takes its rate and delay from the byte after it.
  if (keyboardCommand_ == 0xF3) {
    static const int kDelays[4] = {250, 500, 750, 1000};
    int a = value & 7, b = (value >> 3) & 3;
    // period = (8 + A) * 2^B * 4.17 ms
    int perTen = int(std::lround(10000.0 / ((8 + a) * (1 << b) * 4.17)));
    setTypematic(kDelays[(value >> 5) & 3], perTen);
    keyboardCommand_ = 0;
  } else if (keyboardCommand_ == 0xED) {
    keyboardCommand_ = 0;  // LED state: nothing to show
  } else if (value == 0xF3 || value == 0xED) {
    keyboardCommand_ = value;
  }
  queue_.push_back(0xFA);
  deliver(machine_.now());
}

Time KeyboardController::nextEventSlow(Time now) const {
  Time t = kNever;
  if (!outputFull_ && !queue_.empty()) t = std::max(nextDelivery_, now + 1);
  if (heldCode_ >= 0) t = std::min(t, std::max(nextRepeat_, now + 1));
  return t;
}

void KeyboardController::advanceSlow(Time t) {
  if (heldCode_ >= 0 && nextRepeat_ <= t) {
    Time step = repeatInterval();
    // After a long jump only the repeats that fit the buffer are sent.
    while (nextRepeat_ <= t) {
      if (queue_.size() < kRepeatBufferLimit) queueMake(uint8_t(heldCode_), heldExtended_);
      nextRepeat_ += step;
      if (queue_.size() >= kRepeatBufferLimit && nextRepeat_ <= t)
        nextRepeat_ += (t - nextRepeat_) / step * step + step;
    }
  }
  deliver(t);
}

}  // namespace pc
