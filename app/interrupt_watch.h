// Ctrl-C in the terminal (and SIGTERM): the signal handler only sets a flag; the machine
// looks at it at every poll point (Machine::watchSignal) and the watch asks it to quit,
// so the programs unwind from a normal poll point, never from inside the
// signal handler. A second Ctrl-C ends the process at once.
#pragma once

#include "pc/machine.h"

namespace app {

class InterruptWatch {
 public:
  // Installs the SIGINT and SIGTERM handlers and has the machine watch
  // their flag. `status` is the quit status of Ctrl-C (SIGTERM gives 143).
  explicit InterruptWatch(pc::Machine& machine, int status);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  static bool interrupted();

 private:
  // At the poll points after a signal: asks the machine to quit, once.
  void signalled();
  pc::Machine& machine_;
  int status_;
  bool requested_ = false;
};

}  // namespace app
