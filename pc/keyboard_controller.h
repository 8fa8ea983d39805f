// The 8042 keyboard controller as far as the programs use it: port 60h
// holds the next byte of the keyboard's set-1 scan codes, each byte raising
// IRQ1; port 61h bit 7 pulsed acknowledges it. The host presses and releases
// keys here; the keyboard sends make and break codes (E0-prefixed for the
// extended keys) and typematic repeats of the make code while a key is held
// (500 ms delay, 10.9 repeats a second, or the rate set through int 16h 03h).
#pragma once

#include <cstdint>
#include <deque>

#include "pc/machine.h"

namespace pc {

class KeyboardController final : public Device {
 public:
  explicit KeyboardController(Machine& machine);
  // code: set-1 make code (bit 7 clear); extended: sent with the E0 prefix.
  void press(uint8_t code, bool extended);
  void release(uint8_t code, bool extended);
  // Raw bytes, queued as they are (tests).
  void sendBytes(const uint8_t* bytes, int count);
  // Nothing waiting: every queued byte has been read from port 60h.
  bool drained() const;
  void setTypematic(int delayMs, int repeatsPerTenSeconds);

  // Ports 60h (data), 61h (system control: bit 7 acknowledge, bit 4 the
  // refresh toggle), 64h (status / commands).
  uint8_t readPort(uint16_t port);
  void writePort(uint16_t port, uint8_t value);

  Time nextEvent(Time now) const override {
    if (heldCode_ < 0 && (outputFull_ || queue_.empty())) return kNever;
    return nextEventSlow(now);
  }
  // At every poll point: nothing to do unless a key is held or a byte waits.
  void advanceTo(Time t) override {
    if (heldCode_ >= 0 || (!outputFull_ && !queue_.empty())) advanceSlow(t);
  }

 private:
  void queueMake(uint8_t code, bool extended);
  void deliver(Time t);
  Time nextEventSlow(Time now) const;
  void advanceSlow(Time t);
  Time repeatInterval() const;

  Machine& machine_;
  std::deque<uint8_t> queue_;
  uint8_t output_ = 0;
  bool outputFull_ = false;
  Time nextDelivery_ = 0;
  int heldCode_ = -1;
  bool heldExtended_ = false;
  Time nextRepeat_ = kNever;
  int delayMs_ = 500;
  int repeatsPerTenSeconds_ = 109;
  uint8_t systemControl_ = 0;    // port 61h as last written
  uint8_t keyboardCommand_ = 0;  // a command to the keyboard that awaits its data byte
};

}  // namespace pc
