// Ctrl-C in the terminal (and SIGTERM): the signal handler only sets a flag; a device of
// the machine looks at it at every poll point and asks the machine to quit,
// so the programs unwind from a normal poll point, never from inside the
// signal handler. A second Ctrl-C ends the process at once.
#pragma once

#include "pc/machine.h"

namespace app {

class InterruptWatch : public pc::Device {
 public:
  // Installs the SIGINT and SIGTERM handlers and adds itself to the
  // machine. `status` is the quit status of Ctrl-C (SIGTERM gives 143).
  explicit InterruptWatch(pc::Machine& machine, int status);
  ~InterruptWatch() override;
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  pc::Time nextEvent(pc::Time now) const override;
  void advanceTo(pc::Time t) override;
  static bool interrupted();

 private:
  pc::Machine& machine_;
  int status_;
  bool requested_ = false;
};

}  // namespace app
