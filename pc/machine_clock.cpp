// Time and poll points. There is one clock: every poll point costs its
// share of the cost model, a waiting program jumps straight to the next
// device event, and a paced run (a window, --realtime) lets its host sleep
// while virtual time is ahead of the host's reference. The host never moves
// the clock, so a paced run sees exactly the events of an unpaced one.
#include <algorithm>

#include "pc/machine_impl.h"

namespace pc {

namespace {
// A paced run hands virtual time to its pacer once it moved on this much:
// a waiting program (stepping from event to event, often a scan line) is
// paced finely, one that computes or spins less often.
constexpr Time kWaitPaceInterval = 250 * kMicrosecond;
constexpr Time kPaceInterval = 1 * kMillisecond;

}  // namespace

void Machine::Impl::pace(bool waiting) {
  if (now - lastPaced < (waiting ? kWaitPaceInterval : kPaceInterval)) return;
  lastPaced = now;
  pacer->pace(now);
}

void Machine::Impl::throwQuit() const { throw HostQuit{quitStatus, quitMessage}; }

void Machine::Impl::visitKeptDevices(size_t next) {
  for (size_t j = next; j < devicesVisited.size(); ++j) {
    Device* d = devicesVisited[j];
    if (std::find(devices.begin(), devices.end(), d) != devices.end()) d->advanceTo(now);
  }
}

void Machine::Impl::keepVisitedDevices() {
  if (!visitingDevices || devicesSnapshot) return;
  devicesVisited = devices;
  devicesSnapshot = true;
}

void Machine::Impl::deliverInterrupts(Machine&) {
  // Each line is served at most once per poll point: a request that came
  // again while its own handler ran waits until the interrupted program has
  // reached its next poll point, as the CPU runs on between two interrupts.
  // Otherwise a timer faster than its handler would never let it run again.
  uint8_t served = 0;
  while (interruptFlag) {
    int irq = pic->pending();
    if (irq < 0 || (served & (1u << irq))) return;
    served = uint8_t(served | (1u << irq));
    pic->acknowledge(irq);
    // The CPU clears IF on entry; IRET brings back the caller's flags.
    InterruptFlagGuard guard(interruptFlag);
    interruptFlag = false;
    Regs regs;
    uint8_t vector = uint8_t(8 + irq);
    const uint8_t* p = low.data() + vector * 4u;
    if (!entries.count(uint32_t(p[2] | p[3] << 8) * 16u + uint32_t(p[0] | p[1] << 8))) {
      // Nobody handles the line (a program left its vector behind): end the
      // request here so the lines below it are not blocked for good.
      pic->endOfInterrupt(irq);
      continue;
    }
    try {
      callVector(vector, regs);
    } catch (...) {
      // The handler left by an exception (a program ended inside it) and
      // will never acknowledge: do it for it, so its parent keeps the line.
      pic->endOfInterrupt(irq);
      throw;
    }
  }
}

inline Time Machine::Impl::earliestEvent() const {
  const Time at = now;  // devices only look: `now` stays in a register
  Time t = std::min(vga->nextEvent(at), pit->nextEvent(at));
  t = std::min(t, keyboard->nextEvent(at));
  if (input) t = std::min(t, input->nextEvent(at));
  for (Device* d : devices) t = std::min(t, d->nextEvent(at));
  return t;
}

uint64_t Machine::activity() const { return impl_->activity; }
void Machine::setPacer(Pacer* pacer) {
  impl_->pacer = pacer;
  impl_->lastPaced = impl_->now;
}

void Machine::poll() { impl_->pollPoint(*this); }

void Machine::idle() {
  Impl& m = *impl_;
  if (m.advancing) return;
  ++m.activity;
  m.throwIfQuit();
  Time next = m.earliestEvent();
  if (next == kNever)
    throw HostQuit{3,
                   "lumenf: the program waits for an event that can never come (no timer, "
                   "no retrace, no input)"};
  // An idle is a poll point too: it never costs less than one, so a device
  // that keeps announcing "almost now" cannot stall the clock.
  m.now = std::max(next, m.now + std::max<Time>(m.config.pollCost, 1));
  // The host catches up with the event before the program sees it.
  m.paceIfDue(true);
  m.catchUp(*this);
}

void Machine::spend(Time dt) {
  Impl& m = *impl_;
  if (m.advancing) return;
  ++m.activity;
  m.throwIfQuit();
  m.now += std::max<Time>(dt, 0);
  m.paceIfDue(false);
  m.catchUp(*this);
}

void Machine::wait(Time dt) {
  Impl& m = *impl_;
  if (m.advancing) return;
  ++m.activity;
  m.throwIfQuit();
  m.now += std::max<Time>(dt, 0);
  m.paceIfDue(true);
  m.catchUp(*this);
}

void Machine::addDevice(Device* device) {
  auto& d = impl_->devices;
  if (!device || std::find(d.begin(), d.end(), device) != d.end()) return;
  impl_->keepVisitedDevices();
  d.push_back(device);
}

void Machine::watchSignal(const volatile std::sig_atomic_t* flag, std::function<void()> raised) {
  impl_->signalRaised = flag ? std::move(raised) : nullptr;
  impl_->signalFlag = flag && impl_->signalRaised ? flag : nullptr;
}

void Machine::removeDevice(Device* device) {
  auto& d = impl_->devices;
  auto at = std::find(d.begin(), d.end(), device);
  if (at == d.end()) return;
  impl_->keepVisitedDevices();
  d.erase(at);
}

}  // namespace pc
