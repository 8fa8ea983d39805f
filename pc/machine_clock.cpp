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
    callVector(uint8_t(8 + irq), regs);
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
ClockMode Machine::clockMode() const { return impl_->config.clock; }

void Machine::poll() {
  Impl& m = *impl_;
  if (m.advancing) return;  // a device calling back while it catches up
  ++m.activity;
  m.throwIfQuit();
  if (m.config.clock == ClockMode::Deterministic)
    m.now += m.config.pollCost;
  else
    m.now = std::max(m.now, m.hostElapsed() + m.skew);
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
    m.now = next > m.now ? next : m.now + m.config.pollCost;
  } else {
    Time target = std::min(next, m.now + kMaxNap);
    if (target > m.now) {
      auto wake = m.hostStart + std::chrono::nanoseconds(target - m.skew);
      std::this_thread::sleep_until(wake);
    }
    m.now = std::max({m.now, target, m.hostElapsed() + m.skew});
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
    Time host = m.hostElapsed() + m.skew;
    Time target = m.now + dt;
    if (host < target) m.skew += target - host;  // the host was faster than the work
    m.now = std::max(host, target);
  }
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
