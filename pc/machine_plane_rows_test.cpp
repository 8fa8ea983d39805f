// Machine::writePlaneRows against the calls it stands for, outb(3C4h, 02h),
// outb(3C5h, mask) and writeBlock for each row, on two machines that live
// through the same: a timer interrupt every 100 us whose handler reads the
// sequencer index and sometimes moves it (so a row's mask may land in
// another register), a device that looks at the machine at every poll
// point, the beam drawing the page being written over more than a frame,
// and once the sequencer's ports mapped to a device of the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/vga/vga.h"

namespace pc {
namespace {

constexpr uint32_t kWindow = 0xA0000;

uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull; }

// Notes the time, the map mask and a row of each plane at every poll point.
class Watcher : public Device {
 public:
  explicit Watcher(Machine& m) : m_(m) {}
  Time nextEvent(Time) const override { return kNever; }
  void advanceTo(Time t) override {
    uint64_t h = mix(uint64_t(t), m_.vga().sequencerRegister(2));
    for (int p = 0; p < 4; ++p)
      for (uint32_t a = 80 * 37; a < 80 * 38; ++a) h = mix(h, m_.vga().plane(p, a));
    seen.push_back(h);
  }
  std::vector<uint64_t> seen;

 private:
  Machine& m_;
};

class Frames : public FrameSink {
 public:
  void frame(const FrameInfo& info) override {
    uint64_t h = mix(info.number, uint64_t(info.time));
    for (int i = 0; i < info.width * info.height; ++i) h = mix(h, info.pixels[i]);
    hashes.push_back(h);
  }
  std::vector<uint64_t> hashes;
};

class Trace : public TraceSink {
 public:
  void line(const std::string& json) override { lines.push_back(json); }
  std::vector<std::string> lines;
};

// What one run left behind.
struct Outcome {
  Time now = 0;
  uint64_t activity = 0;
  std::vector<uint64_t> polls, frames, interrupts;
  std::vector<std::string> trace;
  std::vector<uint8_t> planes, ram;
  std::vector<uint8_t> portWrites;  // writes that reached a port mapped over 3C4h/3C5h
};

// Rows as the unchained effects send them, with some that are not: all
// planes, none, two; a row into RAM, one that runs past the video window,
// an empty one.
std::vector<Machine::PlaneRow> rowsOver(const std::vector<uint8_t>& bytes, int count) {
  std::vector<Machine::PlaneRow> rows;
  for (int k = 0; k < count; ++k) {
    const uint8_t mask = k % 97 == 5   ? 0x0F
                         : k % 89 == 7 ? 0x00
                         : k % 83 == 3 ? 0x05
                                       : uint8_t(1 << (k % 4));
    rows.push_back(
        {mask, kWindow + uint32_t(k / 4 % 200) * 80, bytes.data() + (k * 13) % 4000, 80});
  }
  rows[11].linear = 0x8000;                  // RAM
  rows[12].linear = kWindow + 0x20000 - 40;  // past the window's end: byte by byte
  rows[13].bytes = 0;
  return rows;
}

Outcome run(bool batched, bool mapOverSequencer) {
  Machine m{MachineConfig{}};
  Outcome out;
  Frames frames;
  Trace trace;
  m.setFrameSink(&frames);
  m.setTraceSink(&trace);
  // Mode 13h unchained, the page being written on screen.
  m.vga().setMode(0x13);
  m.outb(0x3C4, 0x04);
  m.outb(0x3C5, 0x06);
  m.outb(0x3D4, 0x14);
  m.outb(0x3D5, 0x00);
  m.outb(0x3D4, 0x17);
  m.outb(0x3D5, 0xE3);
  // A device of its own at the sequencer's ports, which now and then masks
  // the timer and lets it through again: a request waiting then is taken
  // right after the OUT, before the next poll point.
  if (mapOverSequencer)
    m.mapPorts(0x3C4, 0x3C5, nullptr, [&out, &m](uint16_t port, uint8_t v) {
      out.portWrites.push_back(uint8_t(port));
      out.portWrites.push_back(v);
      const size_t writes = out.portWrites.size() / 2;
      if (writes % 50 == 0) m.pic().writePort(0x21, uint8_t(m.pic().mask() | 1));
      if (writes % 50 == 25) m.pic().writePort(0x21, uint8_t(m.pic().mask() & ~1));
    });
  // The timer every 119 clocks (about 100 us); every third interrupt moves
  // the sequencer index to 01h, every fifth reads video memory (latches).
  int ticks = 0;
  m.setVector(8, m.registerEntry(
                     [&](Regs&) {
                       ++ticks;
                       uint64_t h = mix(uint64_t(m.now()), m.inb(0x3C4));
                       if (ticks % 3 == 0) m.outb(0x3C4, 0x01);
                       if (ticks % 5 == 0) h = mix(h, m.read8(kWindow + 80 * 37 + 3));
                       out.interrupts.push_back(h);
                       m.outb(0x20, 0x20);
                     },
                     "timer"));
  m.outb(0x43, 0x34);
  m.outb(0x40, 119);
  m.outb(0x40, 0);
  m.outb(0x21, uint8_t(m.inb(0x21) & ~1));
  m.sti();
  Watcher watcher(m);
  m.addDevice(&watcher);

  std::vector<uint8_t> bytes(4200);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
  // 6000 rows, 18 000 poll points of 1 us: more than a frame.
  const std::vector<Machine::PlaneRow> rows = rowsOver(bytes, 6000);
  if (batched) {
    // In runs of different lengths, as callers may split a frame.
    for (size_t at = 0, n = 1; at < rows.size(); at += n, n = n % 37 + 1)
      m.writePlaneRows(rows.data() + at, std::min(n, rows.size() - at));
  } else {
    for (const Machine::PlaneRow& row : rows) {
      m.outb(0x3C4, 0x02);
      m.outb(0x3C5, row.mapMask);
      m.writeBlock(row.linear, row.source, row.bytes);
    }
  }
  m.removeDevice(&watcher);
  out.now = m.now();
  out.activity = m.activity();
  out.polls = watcher.seen;
  out.frames = frames.hashes;
  out.trace = trace.lines;
  for (int p = 0; p < 4; ++p)
    for (uint32_t a = 0; a < 0x10000; ++a) out.planes.push_back(m.vga().plane(p, a));
  const uint8_t* ram = m.ram(0x8000, 100);
  out.ram.assign(ram, ram + 100);
  m.setFrameSink(nullptr);
  m.setTraceSink(nullptr);
  return out;
}

TEST(MachinePlaneRows, SameAsTheSeparateCallsWithInterruptsDevicesAndTheBeamInside) {
  for (bool mapOverSequencer : {false, true}) {
    SCOPED_TRACE(mapOverSequencer ? "sequencer ports mapped over" : "the VGA's sequencer");
    const Outcome separate = run(false, mapOverSequencer), batched = run(true, mapOverSequencer);
    // The case happened: interrupts inside, a frame drawn, every poll point seen.
    ASSERT_GT(separate.interrupts.size(), 100u);
    ASSERT_GE(separate.frames.size(), 1u);
    ASSERT_GE(separate.polls.size(), 18000u);
    EXPECT_EQ(batched.now, separate.now);
    EXPECT_EQ(batched.activity, separate.activity);
    EXPECT_EQ(batched.polls, separate.polls);
    EXPECT_EQ(batched.interrupts, separate.interrupts);
    EXPECT_EQ(batched.frames, separate.frames);
    EXPECT_EQ(batched.trace, separate.trace);
    EXPECT_EQ(batched.planes, separate.planes);
    EXPECT_EQ(batched.ram, separate.ram);
    EXPECT_EQ(batched.portWrites, separate.portWrites);
    if (mapOverSequencer) {
      EXPECT_GT(separate.portWrites.size(), 4 * 6000u);
    }
  }
}

}  // namespace
}  // namespace pc
