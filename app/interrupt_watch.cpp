#include "app/interrupt_watch.h"

#include <signal.h>

#include <atomic>

namespace app {
namespace {

// The one piece of process-wide state: what a signal handler may touch
// (the number of the signal that arrived, 0 for none).
volatile sig_atomic_t gInterrupted = 0;

extern "C" void onInterrupt(int signo) {
  gInterrupted = signo;
  // The next one is not caught: a run that does not reach a poll point can
  // still be stopped.
  signal(signo, SIG_DFL);
}

}  // namespace

InterruptWatch::InterruptWatch(pc::Machine& machine, int status)
    : machine_(machine), status_(status) {
  gInterrupted = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  machine_.watchSignal(&gInterrupted, [this] { signalled(); });
}

InterruptWatch::~InterruptWatch() {
  machine_.watchSignal(nullptr, {});
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}

void InterruptWatch::signalled() {
  if (gInterrupted && !requested_) {
    requested_ = true;
    if (gInterrupted == SIGTERM)
      machine_.requestQuit(128 + SIGTERM, "lumenf: terminated (SIGTERM)");
    else
      machine_.requestQuit(status_, "lumenf: interrupted (Ctrl-C)");
  }
}

bool InterruptWatch::interrupted() { return gInterrupted != 0; }

}  // namespace app
