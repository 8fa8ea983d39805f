// KeyTarget over a machine: the keyboard controller takes the keys, the
// BIOS buffer tells whether the program has read them.
#pragma once

#include "host/key_target.h"
#include "pc/machine.h"

namespace host {

class MachineKeys : public KeyTarget {
 public:
  explicit MachineKeys(pc::Machine& machine) : machine_(machine) {}
  void press(KeyCode key) override;
  void release(KeyCode key) override;
  bool consumed() const override;

 private:
  pc::Machine& machine_;
};

}  // namespace host
