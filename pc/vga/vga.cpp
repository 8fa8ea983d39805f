// Placeholder so the machine links while the VGA is written; replaced by the
// real unit.
#include "pc/vga/vga.h"

namespace pc {

struct Vga::Impl {
  Machine& machine;
};

Vga::Vga(Machine& machine) : impl_(new Impl{machine}) {}
Vga::~Vga() = default;
uint8_t Vga::readPort(uint16_t) { return 0xFF; }
void Vga::writePort(uint16_t, uint8_t) {}
uint8_t Vga::readMem(uint32_t) { return 0xFF; }
void Vga::writeMem(uint32_t, uint8_t) {}
void Vga::readMemBlock(uint32_t, uint8_t*, uint32_t) {}
void Vga::writeMemBlock(uint32_t, const uint8_t*, uint32_t) {}
void Vga::fillMemBlock(uint32_t, uint8_t, uint32_t) {}
void Vga::copyMemBlock(uint32_t, uint32_t, uint32_t) {}
void Vga::setMode(uint8_t) {}
uint8_t Vga::mode() const { return 3; }
const uint8_t* Vga::defaultFont() { return nullptr; }
uint8_t Vga::plane(int, uint32_t) const { return 0; }
void Vga::dac(uint8_t*) const {}
Time Vga::nextEvent(Time) const { return kNever; }
void Vga::advanceTo(Time) {}

}  // namespace pc
