// The show programs' keyboard handler (IRQ1): a table of held keys, and ESC
// and Space turned into stopKey. It replaces the BIOS handler for the whole
// run, so no key reaches the BIOS buffer meanwhile.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace runtime {

constexpr uint8_t kStopNone = 0;
constexpr uint8_t kStopEsc = 1;
constexpr uint8_t kStopSpace = 0x39;

class Keyboard {
 public:
  Keyboard(pc::Machine& machine, uint8_t& stopKey);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  void installKeyboard();
  void removeKeyboard();  // nothing when not installed
  bool installed() const { return installed_; }

  // 1 while held; index = scan code & 7Fh, plus 80h after an E0 prefix.
  std::array<uint8_t, 256> keyDown{};
  uint8_t keysHeld = 0;

 private:
  void interrupt();
  pc::Machine& machine_;
  uint8_t& stopKey_;
  uint8_t prefix_ = 0;
  pc::FarPtr entry_{};
  pc::FarPtr previous_{};
  bool installed_ = false;
};

}  // namespace runtime
