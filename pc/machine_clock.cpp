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

// Clears a flag when leaving scope, also by an exception.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};
}  // namespace

void Machine::Impl::paceIfDue(bool waiting) {
  if (!pacer || now - lastPaced < (waiting ? kWaitPaceInterval : kPaceInterval)) return;
  lastPaced = now;
  pacer->pace(now);
}

void Machine::Impl::throwIfQuit() const {
  if (quit) throw HostQuit{quitStatus, quitMessage};
}

void Machine::Impl::advanceDevices() {
  FlagScope scope(advancing);
  vga->advanceTo(now);
  pit->advanceTo(now);
  keyboard->advanceTo(now);
  if (input) input->advanceTo(now);
  if (!devices.empty()) {
    // A device may add or remove devices while it runs.
    std::vector<Device*> list = devices;
    for (Device* d : list)
      if (std::find(devices.begin(), devices.end(), d) != devices.end()) d->advanceTo(now);
  }
}

void Machine::Impl::deliverInterrupts(Machine&) {
  while (interruptFlag) {
    int irq = pic->pending();
    if (irq < 0) return;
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

void Machine::Impl::catchUp(Machine& self) {
  advanceDevices();
  deliverInterrupts(self);
  throwIfQuit();
}

Time Machine::Impl::earliestEvent() const {
  Time t = std::min({vga->nextEvent(now), pit->nextEvent(now), keyboard->nextEvent(now)});
  if (input) t = std::min(t, input->nextEvent(now));
  for (Device* d : devices) t = std::min(t, d->nextEvent(now));
  return t;
}

Time Machine::now() const { return impl_->now; }
uint64_t Machine::activity() const { return impl_->activity; }
void Machine::setPacer(Pacer* pacer) {
  impl_->pacer = pacer;
  impl_->lastPaced = impl_->now;
}

void Machine::poll() {
  Impl& m = *impl_;
  if (m.advancing) return;  // a device calling back while it catches up
  ++m.activity;
  m.throwIfQuit();
  m.now += m.config.pollCost;
  m.paceIfDue(false);
  m.catchUp(*this);
}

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
  if (device && std::find(d.begin(), d.end(), device) == d.end()) d.push_back(device);
}

void Machine::removeDevice(Device* device) {
  auto& d = impl_->devices;
  d.erase(std::remove(d.begin(), d.end(), device), d.end());
}

}  // namespace pc
