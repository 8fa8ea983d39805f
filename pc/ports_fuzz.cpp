// Arbitrary port traffic to the timer, interrupt controller, keyboard
// controller and battery clock, with time passing in between: nothing may
// crash or hang, whatever a program writes.
#include <cstddef>
#include <cstdint>

#include "pc/keyboard_controller.h"
#include "pc/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint16_t kPorts[] = {0x20, 0x21, 0x40, 0x43, 0x60, 0x61, 0x64, 0x70, 0x71};
  // A fresh machine each input (a fault must be reproducible from its input
  // alone), without the extended memory these ports never reach: clearing
  // 16 MiB per input was nearly all of the time.
  pc::MachineConfig config;
  config.extendedMemory = 0;
  pc::Machine m(config);
  try {
    for (size_t i = 0; i + 1 < size; i += 2) {
      uint8_t op = data[i], value = data[i + 1];
      uint16_t port = kPorts[(op & 0x0F) % (sizeof kPorts / sizeof kPorts[0])];
      switch (op >> 4) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
          m.outb(port, value);
          break;
        case 6:
        case 7:
        case 8:
        case 9:
          m.inb(port);
          break;
        case 10:
          m.spend(pc::Time(value) * pc::kMicrosecond * 50);
          break;
        case 11:
          m.idle();
          break;
        case 12:
          m.keyboardController().press(value & 0x7F, value & 0x80);
          break;
        case 13:
          m.keyboardController().release(value & 0x7F, value & 0x80);
          break;
        case 14:
          value & 1 ? m.sti() : m.cli();
          break;
        default:
          m.poll();
          break;
      }
    }
  } catch (const pc::HostQuit&) {
    // a machine that can never wake again ends the run: fine
  }
  return 0;
}
