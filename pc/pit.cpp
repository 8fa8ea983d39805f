// Timer channel 0. The counter is not stepped clock by clock: its value and
// the times of its output edges follow from the input clock count at the
// machine's time (pitClocksAt), so readings are exact at any moment.
// Programs restart the counter at a chosen moment (the frame timer at the
// retrace) by writing the control word and then the count.
//
// Mode 2 (rate generator) counts N, N-1 ... 1; mode 3 (square wave) counts
// the half-period twice, two per input clock (N, N-2 ... 2 for even N). OUT
// rises at the start of every period, which raises IRQ0. A count written
// after the control word starts the counter at once; one
// written while it runs takes over at the end of the current period.
#include "pc/pit.h"

#include "pc/pic.h"

namespace pc {

Pit::Pit(Machine& machine) : machine_(machine) { noteEdgeTime(); }

// pitClocksAt(t) reaches a count exactly from timeOfPitClocks(count) on.
void Pit::noteEdgeTime() {
  edgeTime_ = running_ ? timeOfPitClocks(periodStart_ + reload_) : kNever;
}

uint32_t Pit::period() const { return reload_; }

uint16_t Pit::valueAt(int64_t clock) const {
  if (!running_) return frozen_;
  int64_t e = clock - periodStart_;
  if (e < 0) e = 0;
  uint32_t n = reload_;
  if (e >= n) e %= n;
  uint32_t value;
  if (mode_ == 3) {
    uint32_t firstHalf = (n + 1) / 2;
    uint32_t k = uint32_t(e);
    if (k < firstHalf) {
      value = (n & ~1u) - 2 * k + (n & 1);  // odd counts show N-1 steps then
    } else {
      value = (n & ~1u) - 2 * (k - firstHalf);
    }
  } else {
    value = n - uint32_t(e);
  }
  return uint16_t(value);  // 65536 reads as 0
}

uint16_t Pit::counter() {
  advanceTo(machine_.now());
  return valueAt(pitClocksAt(machine_.now()));
}

void Pit::load(uint32_t count, int64_t clock) {
  uint32_t n = count == 0 ? 65536 : count;
  if (mode_ == 3 && n < 2) n = 2;  // a square wave needs two halves
  if (!running_) {
    running_ = true;
    reload_ = n;
    nextReload_ = 0;
    periodStart_ = clock;
    noteEdgeTime();
  } else {
    nextReload_ = n;
  }
}

void Pit::writePort(uint16_t port, uint8_t value) {
  advanceTo(machine_.now());
  int64_t clock = pitClocksAt(machine_.now());
  if (port == 0x43) {
    uint8_t channel = value >> 6;
    if (channel == 3) {  // 8254 read-back: latch channel 0's count if asked
      if (!(value & 0x20) && (value & 0x02) && !latched_) {
        latched_ = true;
        latch_ = valueAt(clock);
        latchLowNext_ = true;
      }
      return;
    }
    if (channel != 0) return;  // channels 1 and 2 are not used
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch command
      if (!latched_) {
        latched_ = true;
        latch_ = valueAt(clock);
        latchLowNext_ = true;
      }
      return;
    }
    frozen_ = valueAt(clock);
    uint8_t mode = (value >> 1) & 7;
    mode_ = mode >= 6 ? mode - 4 : mode;
    access_ = access;
    writeLowNext_ = readLowNext_ = true;
    latched_ = false;
    running_ = false;
    nextReload_ = 0;
    noteEdgeTime();
    return;
  }
  if (port != 0x40) return;
  uint32_t count;
  if (access_ == 1) {
    count = value;
  } else if (access_ == 2) {
    count = uint32_t(value) << 8;
  } else if (writeLowNext_) {
    writtenLow_ = value;
    writeLowNext_ = false;
    return;
  } else {
    count = writtenLow_ | (uint32_t(value) << 8);
    writeLowNext_ = true;
  }
  load(count, clock);
}

uint8_t Pit::readPort(uint16_t port) {
  if (port != 0x40) return 0xFF;
  advanceTo(machine_.now());
  uint16_t v;
  bool low;
  if (latched_) {
    v = latch_;
    if (access_ == 3) {
      low = latchLowNext_;
      latchLowNext_ = !latchLowNext_;
      if (!low) latched_ = false;  // both bytes read: the latch lets go
    } else {
      low = access_ == 1;
      latched_ = false;
    }
  } else {
    v = valueAt(pitClocksAt(machine_.now()));
    if (access_ == 3) {
      low = readLowNext_;
      readLowNext_ = !readLowNext_;
    } else {
      low = access_ == 1;
    }
  }
  return low ? uint8_t(v) : uint8_t(v >> 8);
}

void Pit::advanceEdges(Time t) {
  if (!running_) return;
  int64_t clock = pitClocksAt(t);
  bool edge = false;
  while (periodStart_ + reload_ <= clock) {
    edge = true;
    periodStart_ += reload_;
    if (nextReload_) {
      reload_ = nextReload_;
      nextReload_ = 0;
    } else if (periodStart_ + reload_ <= clock) {
      // Many periods at once (a long computation): skip them, one edge is
      // all the interrupt controller can hold anyway.
      periodStart_ += (clock - periodStart_) / reload_ * reload_;
    }
  }
  noteEdgeTime();
  if (edge) machine_.pic().raise(0);
}

}  // namespace pc
