/*
 * Puts its own handler on IRQ 1 and turns the scan codes it reads from port 60h into the held-key
 * table, the held count and the stop key. The registered entry carries the interrupt into this
 * object, so the destructor gives IRQ 1 back before it unregisters that entry.
 */
#include "runtime/keyboard.h"

#include "pc/pmode.h"

namespace runtime {

Keyboard::Keyboard(pc::Machine& machine, uint8_t& stopKey) : machine_(machine), stopKey_(stopKey) {
  entry_ = machine_.registerEntry([this](pc::Regs&) { interrupt(); }, "show keyboard");
}

Keyboard::~Keyboard() {
  if (installed_) machine_.pmode().setIrqHandler(1, previous_);
  machine_.unregisterEntry(entry_);
}

void Keyboard::installKeyboard() {
  if (installed_) return;
  bool wasOn = machine_.interruptsEnabled();
  machine_.cli();
  previous_ = machine_.pmode().irqHandler(1);
  machine_.pmode().setIrqHandler(1, entry_);
  installed_ = true;
  if (wasOn) machine_.sti();
}

void Keyboard::removeKeyboard() {
  if (!installed_) return;
  bool wasOn = machine_.interruptsEnabled();
  machine_.cli();
  machine_.pmode().setIrqHandler(1, previous_);
  installed_ = false;
  if (wasOn) machine_.sti();
}

void Keyboard::interrupt() {
  uint8_t code = machine_.inb(0x60);
  if (code == 0xE0) {
    prefix_ = 0x80;
  } else {
    // E0h only sets the prefix for the next byte: E0h 48h gives 48h + 80h = C8h, and the release
    // E0h C8h finds the same index.
    uint8_t key = uint8_t((code & 0x7F) + prefix_);
    uint8_t pressed = (code & 0x80) ? 0 : 1;
    prefix_ = 0;
    if (keyDown[key] != pressed) {  // a typematic repeat changes nothing
      keyDown[key] = pressed;
      if (pressed && (key == kStopEsc || key == kStopSpace)) stopKey_ = key;
      keysHeld = uint8_t(pressed ? keysHeld + 1 : keysHeld - 1);
    }
  }
  machine_.outb(0x20, 0x20);
}

}  // namespace runtime
