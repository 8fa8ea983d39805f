// Private state of the Machine, shared by the files that implement it
// (machine.cpp: units and host hooks; machine_clock.cpp: time and poll
// points; machine_memory.cpp: the address space; machine_cpu.cpp: ports,
// entries, vectors and interrupts).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/cmos.h"
#include "pc/dos/dos.h"
#include "pc/keyboard_controller.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/pmode.h"
#include "pc/vga/vga.h"

namespace pc {

// Start of the video window and of the ROM area in the real-mode space.
constexpr uint32_t kVideoStart = 0xA0000;
constexpr uint32_t kVideoEnd = 0xC0000;
constexpr uint32_t kRealModeEnd = 0x100000;
constexpr uint16_t kEntrySegment = 0xF000;
constexpr uint32_t kEntryBase = uint32_t(kEntrySegment) * 16u;

// Counts the frames handed to the host and forwards them to its sink, so the
// machine knows the frame number for the trace whoever the host sink is.
class FrameCounter : public FrameSink {
 public:
  void frame(const FrameInfo& info) override {
    number = info.number;
    if (target) target->frame(info);
  }
  bool needsPixels() const override { return !target || target->needsPixels(); }
  FrameSink* target = nullptr;
  uint64_t number = 0;
};

class DiscardingSound : public SoundSink {
 public:
  void configure(int, int) override {}
  void write(const int16_t*, size_t) override {}
};

// Zeroed memory from calloc: the pages of a large block are only touched
// when used, so a machine with 16 MiB of extended memory starts fast.
class ZeroedBytes {
 public:
  explicit ZeroedBytes(size_t n);
  ~ZeroedBytes() { std::free(p_); }
  ZeroedBytes(const ZeroedBytes&) = delete;
  ZeroedBytes& operator=(const ZeroedBytes&) = delete;
  uint8_t* data() { return p_; }
  const uint8_t* data() const { return p_; }
  size_t size() const { return n_; }
  uint8_t& operator[](size_t i) { return p_[i]; }

 private:
  uint8_t* p_;
  size_t n_;
};

struct EntryRecord {
  std::shared_ptr<Machine::Entry> routine;
  std::string name;
};

// The machine's own units answer their ports through a direct call; ports
// mapped by mapPorts through their functions.
enum class PortUnit : uint8_t { Mapped, Vga, Pit, Pic, Keyboard, Cmos };

struct PortRange {
  Machine::PortRead read;
  Machine::PortWrite write;
};

// Sets a flag for a scope, also when it is left by an exception.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

struct alignas(64) Machine::Impl {
  explicit Impl(const MachineConfig& c);
  // The units go first, last constructed first (also when the machine's
  // constructor did not finish): they may call back into the rest.
  ~Impl();
  void releaseUnits();

  // ---- what a poll point reads, in the first two cache lines: a program's
  // own work between two poll points pushes the machine out of the cache,
  // and a poll point that finds nothing due is mostly these loads.
  Time now = 0;
  // Grows with every call into the machine (see Machine::activity).
  uint64_t activity = 0;
  Time pollCost;  // config.pollCost
  Pacer* pacer = nullptr;
  Input* input = nullptr;
  const volatile std::sig_atomic_t* signalFlag = nullptr;  // see watchSignal
  // Spin detection: the same port read twice in a row with the same value
  // and no other machine call in between.
  uint64_t lastReadActivity = ~uint64_t(0);
  uint16_t lastReadPort = 0;
  uint8_t lastReadValue = 0;
  bool lastReadRepeated = false;
  bool advancing = false;  // devices are catching up (no nested poll)
  bool quit = false;
  bool interruptFlag = true;

  // ---- units (constructed in this order, destroyed in reverse)
  std::unique_ptr<Vga> vga;
  std::unique_ptr<Pit> pit;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<KeyboardController> keyboard;
  std::vector<Device*> devices;
  // Each port's unit, one byte a port, so a unit's port costs one look-up.
  std::unique_ptr<PortUnit[]> portUnits;
  std::unique_ptr<Cmos> cmos;
  std::unique_ptr<Bios> bios;
  std::unique_ptr<Dos> dos;
  std::unique_ptr<Pmode> pmode;

  MachineConfig config;

  // ---- memory: the first MiB (RAM below A0000h, ROM image above C0000h;
  // the video window in between goes to the VGA) and extended memory.
  ZeroedBytes low;
  ZeroedBytes extended;

  // ---- ports: a Mapped port points at a range record (0 = unmapped).
  std::vector<uint16_t> portMap;
  std::vector<PortRange> portRanges;

  // ---- CPU
  std::unordered_map<uint32_t, EntryRecord> entries;  // by linear address
  // The same records by linear address - F0000h, for the calls.
  std::vector<EntryRecord*> entryTable = std::vector<EntryRecord*>(0x10000, nullptr);
  // Entries being called (nested), and the routines unregistered meanwhile.
  int callDepth = 0;
  std::vector<std::shared_ptr<Machine::Entry>> retiredEntries;
  uint16_t nextEntryOffset = 0x0100;

  // ---- time
  Time lastPaced = 0;  // virtual time handed to the pacer last
  // While advanceDevices walks `devices`: the list as it was when a device
  // first changed it during the walk (devicesSnapshot set).
  bool visitingDevices = false;
  bool devicesSnapshot = false;
  std::vector<Device*> devicesVisited;
  std::function<void()> signalRaised;

  // ---- host
  FrameCounter frames;
  DiscardingSound discard;
  SoundSink* sound = nullptr;
  TraceSink* traceSink = nullptr;
  OutputSink* output = nullptr;
  int quitStatus = 0;
  std::string quitMessage;

  std::vector<std::string> programs;

  // ---- helpers of the poll point (machine_clock.cpp, machine_cpu.cpp).
  // The hot ones are inline: a waiting program makes some 1600 poll points
  // a display frame, most of which find nothing to do.
  // Hands virtual time to the pacer once it moved on by the pacing
  // interval (a shorter one at a wait).
  void paceIfDue(bool waiting) {
    if (pacer) pace(waiting);
  }
  void pace(bool waiting);
  void throwIfQuit() const {
    if (quit) throwQuit();
  }
  [[noreturn]] void throwQuit() const;
  // Machine::poll: time moves on by a poll point's cost, devices catch up.
  // Always inline: a call per step (poll point, catch-up, devices) costs a
  // waiting program more than the steps that find nothing to do.
  [[gnu::always_inline]] void pollPoint(Machine& self) {
    if (advancing) return;  // a device calling back while it catches up
    ++activity;
    throwIfQuit();
    now += pollCost;
    paceIfDue(false);
    catchUp(self);
  }
  // Devices catch up to `now`, then pending interrupts are delivered.
  [[gnu::always_inline]] void catchUp(Machine& self) {
    advanceDevices();
    deliverInterruptsIfAny(self);
    throwIfQuit();
  }
  // The machine's units first (each returns at once when nothing is due),
  // then the host input and the registered devices.
  [[gnu::always_inline]] void advanceDevices() {
    FlagScope scope(advancing);
    vga->advanceTo(now);
    pit->advanceTo(now);
    keyboard->advanceTo(now);
    if (input) input->advanceTo(now);
    if (!devices.empty()) visitDevices(devices.data(), devices.size());
    if (signalFlag && *signalFlag) signalRaised();
  }
  // Visited in place. A device may add or remove devices while it runs:
  // the first such change keeps the list as it was (devicesVisited), the
  // rest of this round follows that list and skips the removed ones, and
  // devices added now wait for the next poll point.
  [[gnu::always_inline]] void visitDevices(Device* const* list, size_t count) {
    FlagScope visiting(visitingDevices);
    devicesSnapshot = false;
    // Until the first change the list is walked where it lies (the change
    // copies it first, keepVisitedDevices).
    for (size_t i = 0; i < count; ++i) {
      list[i]->advanceTo(now);
      if (devicesSnapshot) [[unlikely]] {
        visitKeptDevices(i + 1);
        return;
      }
    }
  }
  // The rest of the round from `next` in the kept list.
  void visitKeptDevices(size_t next);
  // A device is about to be added or removed: during the walk of
  // advanceDevices, keep the list being walked.
  void keepVisitedDevices();
  // Machine::outb, inline for writePlaneRows too: the poll point, then the
  // unit that owns the port or a program's handler (looked up after the
  // poll point, where a handler may have mapped it anew), then an unmasked
  // or acknowledged request is taken right after the OUT.
  [[gnu::always_inline]] void out(Machine& self, uint16_t port, uint8_t value) {
    pollPoint(self);
    switch (portUnits[port]) {
      case PortUnit::Vga:
        vga->writePort(port, value);
        break;
      case PortUnit::Pit:
        pit->writePort(port, value);
        break;
      case PortUnit::Pic:
        pic->writePort(port, value);
        break;
      case PortUnit::Keyboard:
        keyboard->writePort(port, value);
        break;
      case PortUnit::Cmos:
        cmos->writePort(port, value);
        break;
      default: {
        const PortRange& r = portRanges[portMap[port]];
        if (r.write) r.write(port, value);
        break;
      }
    }
    if (!advancing) deliverInterruptsIfAny(self);
  }
  void deliverInterruptsIfAny(Machine& self) {
    if (interruptFlag && pic->requestReady()) deliverInterrupts(self);
  }
  void deliverInterrupts(Machine& self);
  // Inline in idle, its one caller.
  [[gnu::always_inline]] Time earliestEvent() const;
  // Calls the routine a vector points at (nothing when it points nowhere).
  void callVector(uint8_t vector, Regs& regs);
  void callEntry(FarPtr entry, Regs& regs);
};

// Restores the interrupt flag when a handler returns or unwinds (IRET).
class InterruptFlagGuard {
 public:
  explicit InterruptFlagGuard(bool& flag) : flag_(flag), saved_(flag) {}
  ~InterruptFlagGuard() { flag_ = saved_; }
  InterruptFlagGuard(const InterruptFlagGuard&) = delete;
  InterruptFlagGuard& operator=(const InterruptFlagGuard&) = delete;
  bool saved() const { return saved_; }

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace pc
