// Where host key events go: the machine's keyboard controller in a run, a
// recorder in tests.
#pragma once

#include "host/scan_codes.h"

namespace host {

class KeyTarget {
 public:
  virtual ~KeyTarget() = default;
  virtual void press(KeyCode key) = 0;
  virtual void release(KeyCode key) = 0;
  // Everything sent so far has been taken by the program: the controller
  // has no byte left to deliver and no key waits in the BIOS buffer.
  virtual bool consumed() const = 0;
};

}  // namespace host
