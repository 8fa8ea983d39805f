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

class KeyboardController : public Device {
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

  Time nextEvent(Time now) const override;
  void advanceTo(Time t) override;

 private:
  struct State;
  Machine& machine_;
  // Implementation state is up to the unit (kept in the .cpp's types).
  std::deque<uint8_t> queue_;
  uint8_t output_ = 0;
  bool outputFull_ = false;
  Time nextDelivery_ = 0;
  int heldCode_ = -1;
  bool heldExtended_ = false;
  Time nextRepeat_ = kNever;
  int delayMs_ = 500;
  int repeatsPerTenSeconds_ = 109;
};

}  // namespace pc
