// Time and poll points. The deterministic clock charges a fixed cost per
// poll point and jumps a waiting program straight to the next device event;
// the realtime clock follows the host's monotonic clock and sleeps (in short
// naps, so host input keeps flowing) instead of spinning.
#include <algorithm>
#include <thread>

#include "pc/machine_impl.h"

namespace pc {

namespace {
// Longest nap of the realtime clock: host input is read at least this often.
constexpr Time kMaxNap = 5 * kMillisecond;
// How far a waiting program's virtual time may run ahead of the host before
// the realtime clock sleeps, and how far it may fall behind (a host stall)
// before it skips ahead instead of stepping through every event.
constexpr Time kLead = 2 * kMillisecond;
constexpr Time kWakeEarly = 1 * kMillisecond;
constexpr Time kMaxLag = 50 * kMillisecond;
// Smallest step of a realtime wait.
constexpr Time kMinStep = 1 * kMicrosecond;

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

Time Machine::Impl::hostElapsed() const {
  auto d = std::chrono::steady_clock::now() - hostStart;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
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
  if (devices.empty()) return;
  // Visited in place. A device may add or remove devices while it runs:
  // the first such change keeps the list as it was (devicesVisited), the
  // rest of this round follows that list and skips the removed ones, and
  // devices added now wait for the next poll point.
  FlagScope visiting(visitingDevices);
  devicesSnapshot = false;
  for (size_t i = 0;; ++i) {
    const std::vector<Device*>& list = devicesSnapshot ? devicesVisited : devices;
    if (i >= list.size()) break;
    Device* d = list[i];
    if (devicesSnapshot && std::find(devices.begin(), devices.end(), d) == devices.end()) continue;
    d->advanceTo(now);
  }
}

void Machine::Impl::keepVisitedDevices() {
  if (!visitingDevices || devicesSnapshot) return;
  devicesVisited = devices;
  devicesSnapshot = true;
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

uint64_t Machine::activity() const { return impl_->activity; }

void Machine::poll() {
  Impl& m = *impl_;
  if (m.advancing) return;  // a device calling back while it catches up
  ++m.activity;
  m.throwIfQuit();
  if (m.config.clock == ClockMode::Deterministic)
    m.now += m.config.pollCost;
  else
    m.now = std::max(m.now, m.hostElapsed());
  m.catchUp(*this);
}

void Machine::idle() {
  Impl& m = *impl_;
  if (m.advancing) return;
  ++m.activity;
  m.throwIfQuit();
  Time next = m.earliestEvent();
  if (m.config.clock == ClockMode::Deterministic) {
    if (next == kNever)
      throw HostQuit{3,
                     "lumenf: the program waits for an event that can never come (no timer, "
                     "no retrace, no input)"};
    // An idle is a poll point too: it never costs less than one, so a
    // device that keeps announcing "almost now" cannot stall the clock.
    m.now = std::max(next, m.now + std::max<Time>(m.config.pollCost, 1));
  } else {
    // Step from event to event as the deterministic clock does, so a
    // waiting program sees every change (a retrace is only 64 us long), and
    // sleep whenever that runs more than a short lead ahead of the host:
    // about one nap a millisecond instead of one per scan line. Virtual time
    // so stays up to kLead ahead of the host while a program waits.
    Time host = m.hostElapsed();
    Time target = std::min(next, std::max(m.now, host) + kMaxNap);
    target = std::max(target, m.now + kMinStep);
    if (target > host + kLead) {
      // Wake early: a nap may overrun by tens of microseconds, and the
      // program's next poll must not find the host already past the event
      // (its poll would jump there and miss a short retrace).
      std::this_thread::sleep_until(m.hostStart + std::chrono::nanoseconds(target - kWakeEarly));
      host = m.hostElapsed();
    }
    // Far behind the host (it stalled): skip to its time rather than replay
    // every event in between.
    m.now = host > target + kMaxLag ? host : target;
  }
  m.catchUp(*this);
}

void Machine::spend(Time dt) {
  Impl& m = *impl_;
  if (m.advancing) return;
  ++m.activity;
  m.throwIfQuit();
  if (dt < 0) dt = 0;
  if (m.config.clock == ClockMode::Deterministic) {
    m.now += dt;
  } else {
    // The work took dt; if the host did it faster, virtual time runs ahead
    // and the next wait sleeps it off.
    m.now = std::max(m.now + dt, m.hostElapsed());
  }
  m.catchUp(*this);
}

void Machine::addDevice(Device* device) {
  auto& d = impl_->devices;
  if (!device || std::find(d.begin(), d.end(), device) != d.end()) return;
  impl_->keepVisitedDevices();
  d.push_back(device);
}

void Machine::removeDevice(Device* device) {
  auto& d = impl_->devices;
  auto at = std::find(d.begin(), d.end(), device);
  if (at == d.end()) return;
  impl_->keepVisitedDevices();
  d.erase(at);
}

}  // namespace pc
