#include "host/machine_keys.h"

#include "pc/bios/bios.h"
#include "pc/keyboard_controller.h"

namespace host {

void MachineKeys::press(KeyCode key) {
  machine_.keyboardController().press(key.code, key.extended);
}

void MachineKeys::release(KeyCode key) {
  machine_.keyboardController().release(key.code, key.extended);
}

bool MachineKeys::consumed() const {
  // The accessors are not const; reading them changes nothing.
  auto& machine = const_cast<pc::Machine&>(machine_);
  return machine.keyboardController().drained() && machine.bios().keyBufferEmpty();
}

}  // namespace host
