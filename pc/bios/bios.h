// The BIOS: video (int 10h), keyboard (int 16h and the int 9 handler with
// its buffer and shift states), the timer tick (int 8, 18.2 Hz, the count at
// 0040:006Ch, int 1Ch), and the data area. Installed in the vector table at
// boot; programs call them through Machine::interrupt.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/machine.h"

namespace pc {

class Bios {
 public:
  explicit Bios(Machine& machine);
  ~Bios();
  // Installs the BIOS vectors (8, 9, 10h, 16h, 1Ah, 1Ch) and sets mode 3.
  // The machine boots its BIOS when it is built; later calls do nothing.
  void boot();

  void int10(Regs& regs);  // 00h set mode, 02h/03h cursor, 0Eh teletype, 0Fh, 1Ah, ...
  void int16(Regs& regs);  // 00h, 01h, 02h, 03h (and 10h/11h as 00h/01h)

  // Teletype output of one character at the cursor (CR, LF, BS, BEL handled),
  // scrolling the text screen; DOS standard output goes through here.
  void teletype(uint8_t ch);
  // Keys waiting in the BIOS buffer.
  bool keyBufferEmpty() const;
  uint32_t tickCount() const;  // 0040:006Ch

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc
