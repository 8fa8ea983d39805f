// The CPU side of the machine: port I/O with its spin detection, the
// interrupt flag, callable entries in the ROM segment, the vector table in
// RAM at 0:0, software interrupts and far calls.
#include <stdexcept>

#include "pc/machine_impl.h"

namespace pc {

// ------------------------------------------------------------------ ports --
void Machine::mapPorts(uint16_t first, uint16_t last, PortRead read, PortWrite write) {
  Impl& m = *impl_;
  m.portRanges.push_back(PortRange{std::move(read), std::move(write)});
  uint16_t index = uint16_t(m.portRanges.size() - 1);
  for (uint32_t p = first; p <= last; ++p) {
    m.portUnits[p] = PortUnit::Mapped;
    m.portMap[p] = index;
  }
}

namespace {
// Ports whose value follows time itself rather than device events (the timer
// counters, the refresh toggle): re-reading them is measuring, not waiting.
bool measuresTime(uint16_t port) { return (port >= 0x40 && port <= 0x42) || port == 0x61; }
}  // namespace

uint8_t Machine::inb(uint16_t port) {
  Impl& m = *impl_;
  bool consecutive = m.lastReadActivity == m.activity && m.lastReadPort == port;
  // The third read in a row of an unchanged port is a program waiting for
  // it to change: let time jump (or sleep) to the next event instead.
  if (consecutive && m.lastReadRepeated && !measuresTime(port))
    idle();
  else
    m.pollPoint(*this);
  uint8_t v;
  switch (m.portUnits[port]) {
    case PortUnit::Vga:
      v = m.vga->readPort(port);
      break;
    case PortUnit::Pit:
      v = m.pit->readPort(port);
      break;
    case PortUnit::Pic:
      v = m.pic->readPort(port);
      break;
    case PortUnit::Keyboard:
      v = m.keyboard->readPort(port);
      break;
    case PortUnit::Cmos:
      v = m.cmos->readPort(port);
      break;
    default: {
      const PortRange& r = m.portRanges[m.portMap[port]];
      v = r.read ? r.read(port) : 0xFF;
      break;
    }
  }
  m.lastReadRepeated = consecutive && v == m.lastReadValue;
  m.lastReadPort = port;
  m.lastReadValue = v;
  m.lastReadActivity = m.activity;
  return v;
}

void Machine::outb(uint16_t port, uint8_t value) { impl_->out(*this, port, value); }

// -------------------------------------------------------- interrupt flag --
void Machine::cli() {
  ++impl_->activity;
  impl_->interruptFlag = false;
}

void Machine::sti() {
  Impl& m = *impl_;
  ++m.activity;
  bool wasOff = !m.interruptFlag;
  m.interruptFlag = true;
  // A request that waited behind CLI is taken right after STI.
  if (wasOff && !m.advancing) m.deliverInterruptsIfAny(*this);
}

bool Machine::interruptsEnabled() const { return impl_->interruptFlag; }

// ---------------------------------------------------------------- entries --
FarPtr Machine::registerEntry(Entry routine, std::string name) {
  Impl& m = *impl_;
  for (uint32_t tries = 0; tries < 0x10000; ++tries) {
    uint16_t off = m.nextEntryOffset++;
    if (off < 0x0100) continue;  // keep F000:0000 free: never a null-looking entry
    uint32_t linear = uint32_t(kEntrySegment) * 16u + off;
    if (m.entries.count(linear)) continue;
    auto placed = m.entries.emplace(
        linear, EntryRecord{std::make_shared<Entry>(std::move(routine)), std::move(name)});
    m.entryTable[linear - kEntryBase] = &placed.first->second;
    return FarPtr{kEntrySegment, off};
  }
  throw std::length_error("pc: no free entry address left in segment F000h");
}

void Machine::unregisterEntry(FarPtr entry) {
  Impl& m = *impl_;
  auto it = m.entries.find(entry.linear());
  if (it == m.entries.end()) return;
  if (m.callDepth > 0) m.retiredEntries.push_back(std::move(it->second.routine));
  m.entryTable[it->first - kEntryBase] = nullptr;
  m.entries.erase(it);
}

FarPtr Machine::getVector(uint8_t vector) const {
  const uint8_t* p = impl_->low.data() + vector * 4u;
  return FarPtr{uint16_t(p[2] | (p[3] << 8)), uint16_t(p[0] | (p[1] << 8))};
}

void Machine::setVector(uint8_t vector, FarPtr entry) {
  ++impl_->activity;
  uint8_t* p = impl_->low.data() + vector * 4u;
  p[0] = uint8_t(entry.off);
  p[1] = uint8_t(entry.off >> 8);
  p[2] = uint8_t(entry.seg);
  p[3] = uint8_t(entry.seg >> 8);
}

void Machine::Impl::callEntry(FarPtr entry, Regs& regs) {
  const uint32_t linear = entry.linear();
  const EntryRecord* record =
      linear - kEntryBase < entryTable.size() ? entryTable[linear - kEntryBase] : nullptr;
  if (!record) return;
  // A routine that unregisters itself while it runs stays alive until the
  // outermost call returns (unregisterEntry parks it), without a reference
  // count taken on every call.
  Entry& routine = *record->routine;
  struct Depth {
    Impl& m;
    explicit Depth(Impl& impl) : m(impl) { ++m.callDepth; }
    ~Depth() {
      if (--m.callDepth == 0) m.retiredEntries.clear();
    }
  } depth(*this);
  routine(regs);
}

void Machine::Impl::callVector(uint8_t vector, Regs& regs) {
  const uint8_t* p = low.data() + vector * 4u;
  callEntry(FarPtr{uint16_t(p[2] | (p[3] << 8)), uint16_t(p[0] | (p[1] << 8))}, regs);
}

void Machine::interrupt(uint8_t vector, Regs& regs) {
  impl_->pollPoint(*this);
  // IRET restores the flags the caller had, whatever the handler did.
  InterruptFlagGuard guard(impl_->interruptFlag);
  impl_->callVector(vector, regs);
}

void Machine::farCall(FarPtr entry, Regs& regs) {
  impl_->pollPoint(*this);
  impl_->callEntry(entry, regs);
}

}  // namespace pc
