#include "app/interrupt_watch.h"

#include <signal.h>

#include <atomic>

namespace app {
namespace {

// The one piece of process-wide state: what a signal handler may touch.
volatile sig_atomic_t gInterrupted = 0;

extern "C" void onInterrupt(int) {
  gInterrupted = 1;
  // The next Ctrl-C is not caught: a run that does not reach a poll point
  // can still be stopped.
  signal(SIGINT, SIG_DFL);
}

}  // namespace

InterruptWatch::InterruptWatch(pc::Machine& machine, int status)
    : machine_(machine), status_(status) {
  gInterrupted = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  machine_.addDevice(this);
}

InterruptWatch::~InterruptWatch() {
  machine_.removeDevice(this);
  signal(SIGINT, SIG_DFL);
}

pc::Time InterruptWatch::nextEvent(pc::Time) const { return pc::kNever; }

void InterruptWatch::advanceTo(pc::Time) {
  if (gInterrupted && !requested_) {
    requested_ = true;
    machine_.requestQuit(status_, "lumenf: interrupted (Ctrl-C)");
  }
}

bool InterruptWatch::interrupted() { return gInterrupted != 0; }

}  // namespace app
