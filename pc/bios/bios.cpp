// The BIOS: power-on set-up of the vector table, the timer and interrupt
// controller and the data area; the timer tick (int 8, 18.2 Hz); int 10h
// forwarded to the video BIOS; int 1Ah, the time of day; int 1Ch, the user
// tick hook, which does nothing until a program hooks it.
#include "pc/bios/bios.h"

#include "pc/bios/bios_impl.h"
#include "pc/cmos.h"

namespace pc {

Bios::Bios(Machine& machine) : impl_(std::make_unique<Impl>(machine)) {}
Bios::~Bios() = default;

void Bios::boot() {
  Impl& b = *impl_;
  if (b.booted) return;
  b.booted = true;
  Machine& m = b.machine;
  m.setVector(0x08, m.registerEntry([&b](Regs&) { b.timerTick(); }, "bios int 8 timer"));
  m.setVector(0x09, m.registerEntry([&b](Regs&) { b.keyboardInterrupt(); }, "bios int 9 keyboard"));
  m.setVector(0x10, m.registerEntry([this](Regs& r) { int10(r); }, "bios int 10h video"));
  m.setVector(0x16, m.registerEntry([this](Regs& r) { int16(r); }, "bios int 16h keyboard"));
  m.setVector(0x1A, m.registerEntry([&b](Regs& r) { b.timeOfDay(r); }, "bios int 1Ah time"));
  m.setVector(0x1C, m.registerEntry([](Regs&) {}, "bios int 1Ch user tick"));

  // Data area: one VGA colour adapter with 80x25 text, 640 KiB, the
  // keyboard buffer at 0040:001E-003D, the time of day from the battery clock.
  // FPU, 80x25 colour, a pointing device when the mouse driver is there.
  m.write16(bda::kEquipment, uint16_t(0x0022 | (m.config().mousePresent ? 0x0004 : 0)));
  m.write16(bda::kMemorySize, 640);
  m.write16(bda::kKeyBufferStart, 0x001E);
  m.write16(bda::kKeyBufferEnd, 0x003E);
  m.write16(bda::kKeyHead, 0x001E);
  m.write16(bda::kKeyTail, 0x001E);
  m.write8(bda::kShiftFlags, 0);
  m.write8(bda::kShiftFlags2, 0);
  m.write8(bda::kKeyboardFlags3, 0x10);  // enhanced keyboard
  CmosDateTime t = m.cmos().dateTime();
  uint64_t seconds = uint64_t(t.hour) * 3600 + t.minute * 60 + t.second;
  m.write32(bda::kTicks, uint32_t(seconds * kPitClockHz / 65536));
  m.write8(bda::kMidnight, 0);

  // Timer channel 0 at the standard rate (mode 3, count 0), IRQ0 and IRQ1
  // unmasked, interrupts on.
  m.outb(0x43, 0x36);
  m.outb(0x40, 0x00);
  m.outb(0x40, 0x00);
  m.outb(0x21, 0xFC);
  m.sti();

  Regs r;
  r.setAx(0x0003);
  b.video.int10(r);
}

void Bios::Impl::timerTick() {
  uint32_t ticks = machine.read32(bda::kTicks) + 1;
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    machine.write8(bda::kMidnight, 1);
  }
  machine.write32(bda::kTicks, ticks);
  Regs r;
  machine.interrupt(0x1C, r);
  machine.outb(0x20, 0x20);
}

// int 1Ah 00h: the tick count in CX:DX, AL = the midnight flag (cleared by
// reading); 01h sets it. 02h/04h read the battery clock's time and date.
void Bios::Impl::timeOfDay(Regs& r) {
  switch (r.ah()) {
    case 0x00: {
      uint32_t ticks = machine.read32(bda::kTicks);
      r.setCx(uint16_t(ticks >> 16));
      r.setDx(uint16_t(ticks));
      r.setAl(machine.read8(bda::kMidnight));
      machine.write8(bda::kMidnight, 0);
      break;
    }
    case 0x01:
      machine.write32(bda::kTicks, (uint32_t(r.cx()) << 16 | r.dx()) % kTicksPerDay);
      machine.write8(bda::kMidnight, 0);
      break;
    case 0x02:
    case 0x04: {
      auto reg = [&](uint8_t index) {
        machine.outb(0x70, index);
        return machine.inb(0x71);
      };
      if (r.ah() == 0x02) {
        r.setCh(reg(0x04));
        r.setCl(reg(0x02));
        r.setDh(reg(0x00));
        r.setDl(0);
      } else {
        r.setCh(reg(0x32));
        r.setCl(reg(0x09));
        r.setDh(reg(0x08));
        r.setDl(reg(0x07));
      }
      r.carry = false;
      break;
    }
    default:
      break;
  }
}

void Bios::int10(Regs& regs) { impl_->video.int10(regs); }
void Bios::teletype(uint8_t ch) { impl_->video.teletype(ch); }
bool Bios::keyBufferEmpty() const { return impl_->bufferEmpty(); }
uint32_t Bios::tickCount() const { return impl_->machine.read32(bda::kTicks); }

}  // namespace pc
