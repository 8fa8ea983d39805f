// The 8259 interrupt controller, as the PC's BIOS sets it up (vector base 8,
// fully nested priority, IRQ 0 highest). Port 20h: ICW1/OCW2 (end of
// interrupt)/OCW3 (read IRR or ISR); port 21h: the mask, or ICW2-4 during an
// initialisation sequence, which is accepted and otherwise ignored.
#include "pc/pic.h"

namespace pc {

Pic::Pic(Machine& machine) : machine_(machine) {}

uint8_t Pic::readPort(uint16_t port) {
  if (port & 1) return imr_;
  return readIsr_ ? isr_ : irr_;
}

void Pic::writePort(uint16_t port, uint8_t value) {
  if (port & 1) {
    if (initStep_ > 0) {
      // ICW2 (vector base), ICW3 (cascade), ICW4 (mode): the PC wiring is fixed.
      if (initStep_ == 2)
        initStep_ = needIcw3_ ? 3 : needIcw4_ ? 4 : 0;
      else if (initStep_ == 3)
        initStep_ = needIcw4_ ? 4 : 0;
      else
        initStep_ = 0;
      return;
    }
    imr_ = value;
    return;
  }
  if (value & 0x10) {  // ICW1: starts initialisation, clears mask and state
    imr_ = 0;
    isr_ = 0;
    irr_ = 0;
    readIsr_ = false;
    needIcw3_ = !(value & 0x02);
    needIcw4_ = value & 0x01;
    initStep_ = 2;
    return;
  }
  if (value & 0x08) {  // OCW3
    if (value & 0x02) readIsr_ = value & 0x01;
    return;
  }
  // OCW2
  uint8_t command = value >> 5;
  if (command == 1) {  // non-specific EOI: the highest priority in service
    for (int i = 0; i < 8; ++i)
      if (isr_ & (1u << i)) {
        isr_ &= uint8_t(~(1u << i));
        break;
      }
  } else if (command == 3) {  // specific EOI
    isr_ &= uint8_t(~(1u << (value & 7)));
  }
}

void Pic::raise(int irq) {
  if (irq >= 0 && irq < 8) irr_ |= uint8_t(1u << irq);
}

int Pic::pending() const {
  uint8_t ready = irr_ & uint8_t(~imr_);
  if (!ready) return -1;
  for (int i = 0; i < 8; ++i) {
    if (isr_ & (1u << i)) return -1;  // this and every lower priority wait
    if (ready & (1u << i)) return i;
  }
  return -1;
}

void Pic::acknowledge(int irq) {
  if (irq < 0 || irq >= 8) return;
  irr_ &= uint8_t(~(1u << irq));
  isr_ |= uint8_t(1u << irq);
}

uint8_t Pic::mask() const { return imr_; }

void Pic::endOfInterrupt(int irq) {
  if (irq >= 0 && irq < 8) isr_ &= uint8_t(~(1u << irq));
}

}  // namespace pc
