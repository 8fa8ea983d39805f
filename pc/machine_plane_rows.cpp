// Machine::writePlaneRows: an unchained program's frame sent as rows of
// "map mask, one-plane block" in one call. Each row makes the three poll
// points of outb(3C4h, 02h), outb(3C5h, mask) and writeBlock, in order and
// with the same effects; the call only saves the way in and the port
// lookups' indirections at each of them.
#include "pc/machine_impl.h"

namespace pc {

namespace {
constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint8_t kMapMaskIndex = 0x02;
}  // namespace

void Machine::writePlaneRows(const PlaneRow* rows, size_t count) {
  Impl& m = *impl_;
  // An OUT as Machine::outb makes it. Only the VGA's range and ranges of
  // mapPorts can hold the sequencer's ports (the other units' ports are
  // fixed elsewhere), so those are the two ways a write can take. A handler
  // that runs at the poll point may map the port anew: it is looked up
  // after the poll point, as outb does.
  auto out = [&](uint16_t port, uint8_t value) {
    m.pollPoint(*this);
    if (m.portUnits[port] == PortUnit::Vga) {
      m.vga->writePort(port, value);
    } else {
      const PortRange& r = m.portRanges[m.portMap[port]];
      if (r.write) r.write(port, value);
    }
    if (!m.advancing) m.deliverInterruptsIfAny(*this);
  };
  for (size_t i = 0; i < count; ++i) {
    const PlaneRow& row = rows[i];
    out(kSequencerIndex, kMapMaskIndex);
    out(kSequencerData, row.mapMask);
    if (row.linear >= kVideoStart && uint64_t(row.linear) + row.bytes <= kVideoEnd) {
      m.pollPoint(*this);
      m.vga->writeMemBlock(row.linear - kVideoStart, row.source, row.bytes);
    } else {
      writeBlock(row.linear, row.source, row.bytes);
    }
  }
}

}  // namespace pc
