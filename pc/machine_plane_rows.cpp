// Machine::writePlaneRows: an unchained program's frame sent as rows of
// "map mask, one-plane block" in one call. Each row makes the three poll
// points of outb(3C4h, 02h), outb(3C5h, mask) and writeBlock, in order and
// with the same effects (the same code, inline); the call only saves the
// way into the machine at each of them.
#include "pc/machine_impl.h"

namespace pc {

namespace {
constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint8_t kMapMaskIndex = 0x02;
}  // namespace

void Machine::writePlaneRows(const PlaneRow* rows, size_t count) {
  Impl& m = *impl_;
  for (size_t i = 0; i < count; ++i) {
    const PlaneRow& row = rows[i];
    m.out(*this, kSequencerIndex, kMapMaskIndex);
    m.out(*this, kSequencerData, row.mapMask);
    writeBlock(row.linear, row.source, row.bytes);
  }
}

}  // namespace pc
