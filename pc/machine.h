// The virtual PC as the programs see it: one object that owns every unit
// (memory, ports, VGA, timer, interrupt controller, keyboard controller,
// battery clock, BIOS, DOS, PMODE) and the one thread of "CPU" time.
//
// Poll points. Every call into the machine that a real program would have
// made through a port, an interrupt or a bulk video transfer is a poll point:
// time moves on by the cost model (pc/cost_model.h: there is one clock, the
// same in every mode, and a realtime host only paces it), devices catch up
// to the new time (scan-out renders the lines the beam has passed, the timer
// raises IRQ0, the keyboard controller delivers queued bytes) and pending hardware
// interrupts are delivered by calling the installed handler, nested, exactly
// where the program was. Single-byte memory accesses (read8/write8) are not
// poll points: they use the time of the last poll point.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pc/cost_model.h"
#include "pc/dos/folders.h"
#include "pc/types.h"
#include "pc/vga/plain_writes.h"

namespace pc {

class Vga;
class Pit;
class Pic;
class KeyboardController;
class Cmos;
class Bios;
class Dos;
class Pmode;
class Machine;

// ---------------------------------------------------------------- devices --
// A unit with its own sense of time. The machine asks every device for its
// next event (the next moment at which something observable changes: a scan
// line of interest, a timer interrupt, a queued key) and brings each device up
// to the current time at every poll point.
class Device {
 public:
  virtual ~Device() = default;
  // Earliest time > now at which the device has something to do, or kNever.
  virtual Time nextEvent(Time now) const = 0;
  // Bring the device's state up to time t (t never decreases).
  virtual void advanceTo(Time t) = 0;
};

// ------------------------------------------------------------- host hooks --
// What the host layer (window, capture) receives. The machine never touches
// SDL or host files other than through the DOS layer.

struct FrameInfo {
  uint64_t number = 0;              // display frame number since power-on
  Time time = 0;                    // virtual time at which line 400 was reached
  std::string_view program;         // innermost running program ("" at the prompt)
  int width = 0;                    // 320 in the graphics modes, 720 in text mode
  int height = 0;                   // 400 scan lines
  const uint8_t* pixels = nullptr;  // width*height 8-bit DAC indices
  const uint8_t* dac = nullptr;     // 768 bytes, 6-bit components
  // When the DAC changed while the frame was being displayed: `height`
  // pointers, the 768-byte DAC each scan line was shown with (`dac` is then
  // the one of line 0). Null when one DAC held for the whole frame.
  const uint8_t* const* lineDac = nullptr;
  // Nothing the picture depends on changed since the previous frame handed
  // over: `pixels` and the DAC are that frame's again (sinks may reuse what
  // they made of it, but still see every frame).
  bool repeat = false;
  // `pixels` are the previous frame's (the DAC may differ: a fade).
  bool samePixels = false;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void frame(const FrameInfo& info) = 0;
  // Asked as each frame begins: false when nothing looks at `pixels` (a
  // headless run that captures nothing), so scan-out need not draw them;
  // its timing, the DAC and every flag stay as they are.
  virtual bool needsPixels() const { return true; }
};

// Sound output of the machine (the music player writes into it).
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Called before the first write and whenever the format changes.
  virtual void configure(int rate, int channels) = 0;
  // Interleaved signed 16-bit samples, `frames` sample frames.
  virtual void write(const int16_t* samples, size_t frames) = 0;
};

// One JSON object per line; the machine adds "frame", "t_us", "event".
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void line(const std::string& json) = 0;
};

// Where the programs' DOS standard output goes (UTF-8, translated from code
// page 437; the text screen gets the bytes themselves), and the machine's own
// messages about a program, such as the fault that ended it. Without a sink
// both are dropped: the host decides where they are shown.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void standardOutput(std::string_view utf8) = 0;
  virtual void message(std::string_view line) = 0;  // one line, without newline
};

using TraceValue = std::variant<int64_t, std::string, bool>;
using TraceFields = std::vector<std::pair<std::string, TraceValue>>;

// -------------------------------------------------------------- programs --
// A program registered in the virtual DOS. Its module-level state lives in an
// object its main creates, so a program started twice starts clean.
struct Program {
  Machine& machine;
  std::string name;  // file name as registered, lower case ("lumenf.004")
  std::string tail;  // DOS command tail without the leading blank
  // The tail split at blanks and tabs.
  std::vector<std::string> args() const;
};

using ProgramMain = std::function<int(Program&)>;

// Thrown to leave a program early (DOS exit, fatal error); caught by exec.
struct ProgramExit {
  uint8_t code = 0;
  uint8_t type = 0;  // 0 normal, 1 Ctrl-C, 2 critical error, 3 resident
};

// Thrown when the host asks to stop (window closed, Ctrl-C in the terminal,
// --frames reached, a headless wait that can never end). Every nested exec
// lets it pass; app catches it at the top.
struct HostQuit {
  int status = 0;
  std::string message;
};

// ------------------------------------------------------------------ pacing --
// Paces virtual time against a host reference (the audio device's consumption
// when sound plays, the monotonic clock otherwise). The machine calls pace()
// at idle points and at poll points once virtual time has moved on by a short
// interval since the last call. A realtime host blocks (sleeps, pumps its
// window, yields to the browser) while virtual time is ahead of its
// reference, and returns at once when behind; it never changes virtual time.
// Headless runs have no pacer and run as fast as the host can.
class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void pace(Time virtualNow) = 0;
};

// ----------------------------------------------------------------- config --
struct MachineConfig {
  // Cost of one poll point (see pc/cost_model.h).
  Time pollCost = kPollCost;
  // Extended memory above 1 MiB (the PMODE high region).
  uint32_t extendedMemory = 16u << 20;
  // Cap on the PMODE low region (free conventional memory), 0 = no cap.
  uint32_t lowMemoryLimit = 0;
  bool headless = true;
  bool mousePresent = false;
  // The battery clock starts here (local time), in every run: the programs
  // read it (the DOS clock, the random seed), so it is part of the input.
  int startYear = 1995, startMonth = 6, startDay = 24;
  int startHour = 12, startMinute = 0, startSecond = 0;
  // Folders of the virtual DOS (the machine constructs its Dos from them).
  DosFolders folders;
};

// A JSON string literal (quotes included) of UTF-8 text; bytes that are not
// valid UTF-8 become U+FFFD.
std::string jsonEscape(std::string_view text);

// ---------------------------------------------------------------- machine --
class Machine {
 public:
  explicit Machine(const MachineConfig& config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const;

  // Units.
  Vga& vga();
  Pit& pit();
  Pic& pic();
  KeyboardController& keyboardController();
  Cmos& cmos();
  Bios& bios();
  Dos& dos();
  Pmode& pmode();

  // ---- time
  // Virtual time of the last poll point. Inline: every video memory write
  // reads it.
  Time now() const { return *now_; }
  // A poll point: time moves on, devices catch up, interrupts are delivered.
  void poll();
  // Wait for the next event of any device: the clock jumps there (a paced
  // run sleeps until the host's reference gets there too). Then polls. A
  // port read three times in a row with the same value and nothing in
  // between waits the same way.
  void idle();
  // Let `dt` of CPU time pass (a computation, or a call that took that long
  // on the target machine).
  void spend(Time dt);
  // Let `dt` pass in a call that only polled and found nothing new (a
  // player command that brings no tick): the clock moves exactly as with
  // spend(dt), and the run counts as waiting, so a paced host may sleep.
  void wait(Time dt);
  // The host that paces virtual time (null: unpaced, the default).
  void setPacer(Pacer* pacer);
  // Devices registered by units and programs (the music player's tick).
  void addDevice(Device* device);
  void removeDevice(Device* device);
  // A flag that a signal handler sets (the terminal's Ctrl-C), looked at at
  // every poll point with one load: while it is non-zero, `raised` runs
  // there, after the devices. A null flag stops the watch.
  void watchSignal(const volatile std::sig_atomic_t* flag, std::function<void()> raised);
  // Grows with every call into the machine (poll points, ports, vectors,
  // CLI/STI): a service asked twice with the same value in between was asked
  // with nothing else happening, so the caller is waiting.
  uint64_t activity() const;

  // ---- ports (poll points)
  uint8_t inb(uint16_t port);
  void outb(uint16_t port, uint8_t value);
  // Units attach port handlers here.
  using PortRead = std::function<uint8_t(uint16_t port)>;
  using PortWrite = std::function<void(uint16_t port, uint8_t value)>;
  void mapPorts(uint16_t first, uint16_t last, PortRead read, PortWrite write);

  // ---- memory (linear addresses; A0000h-BFFFFh is the VGA's window)
  // Inline for conventional memory and the VGA's plain write and read
  // paths, the rest out of line.
  uint8_t read8(uint32_t linear) {
    ++*activity_;  // not a poll point, but the program did something
    if (linear < kLowRamEnd) return low_[linear];
    uint8_t v;
    if (linear - kLowRamEnd < kVideoWindow && plain_->load(linear - kLowRamEnd, v)) return v;
    return read8Other(linear);
  }
  void write8(uint32_t linear, uint8_t value) {
    ++*activity_;
    if (linear < kLowRamEnd) {
      low_[linear] = value;
      return;
    }
    if (linear - kLowRamEnd < kVideoWindow && plain_->store(linear - kLowRamEnd, value, *now_))
      return;
    write8Other(linear, value);
  }
  uint16_t read16(uint32_t linear);
  void write16(uint32_t linear, uint16_t value);
  uint32_t read32(uint32_t linear);
  void write32(uint32_t linear, uint32_t value);
  // write8 for `bytes` bytes in one call: the same result and, like write8,
  // not a poll point (every byte takes the time of the last poll point), so
  // a program may draw in rows what it computed in another order.
  void writeBytes(uint32_t linear, const void* source, uint32_t bytes);
  // Bulk transfers (poll points), byte for byte the same result as the
  // single-byte loops, also for video memory (latches, masks, chain-4).
  void readBlock(uint32_t linear, void* dest, uint32_t bytes);
  void writeBlock(uint32_t linear, const void* source, uint32_t bytes);
  void fillBlock(uint32_t linear, uint8_t value, uint32_t bytes);
  // Ascending byte-by-byte copy, read then write for each byte (a latch copy
  // when both are in video memory).
  void copyBlock(uint32_t destLinear, uint32_t sourceLinear, uint32_t bytes);
  // One row of a plane-by-plane transfer into unchained video memory.
  struct PlaneRow {
    uint8_t mapMask = 0;
    uint32_t linear = 0;
    const uint8_t* source = nullptr;
    uint32_t bytes = 0;
  };
  // For each row in turn outb(3C4h, 02h), outb(3C5h, mapMask) and
  // writeBlock(linear, source, bytes): the same poll points, each with its
  // cost, device catch-up and interrupts, in one call.
  void writePlaneRows(const PlaneRow* rows, size_t count);
  // A host pointer to RAM (conventional below A0000h, or extended memory
  // from 100000h). Throws std::out_of_range for video, ROM or out-of-range
  // addresses: programs keep their buffers in RAM and touch video memory
  // only through the calls above.
  uint8_t* ram(uint32_t linear, uint32_t bytes);
  uint32_t extendedMemoryEnd() const;  // 100000h + extended memory size

  // ---- CPU: interrupts and calls
  void cli();
  void sti();
  bool interruptsEnabled() const;
  // A callable real-mode address for a C++ routine. Handlers installed in the
  // interrupt vector table and the far-call routines of the player block are
  // such entries.
  using Entry = std::function<void(Regs&)>;
  FarPtr registerEntry(Entry routine, std::string name);
  void unregisterEntry(FarPtr entry);
  FarPtr getVector(uint8_t vector) const;
  void setVector(uint8_t vector, FarPtr entry);
  // INT n: calls the routine at the vector (a vector that points at no entry
  // does nothing). A poll point.
  void interrupt(uint8_t vector, Regs& regs);
  // Real-mode far call to an entry.
  void farCall(FarPtr entry, Regs& regs);

  // ---- programs
  // The stack of running programs, innermost last (exec pushes and pops).
  const std::vector<std::string>& programStack() const;
  void pushProgram(std::string name);
  void popProgram();

  // ---- host
  void setFrameSink(FrameSink* sink);
  FrameSink* frameSink() const;
  void setSoundSink(SoundSink* sink);
  SoundSink* soundSink() const;  // never null: a discarding sink by default
  void setTraceSink(TraceSink* sink);
  void setOutputSink(OutputSink* sink);
  OutputSink* outputSink() const;  // null: output is dropped
  // Appends {"frame":N,"t_us":T,"event":"...",fields...} to the trace.
  void trace(std::string_view event, const TraceFields& fields = {});
  // Ask every nested program to unwind at the next poll point.
  void requestQuit(int status, std::string message = {});
  bool quitRequested() const;
  // Frame number of the last frame handed to the frame sink.
  uint64_t frameNumber() const;
  // Host input: called at poll points and asked for its next event; it
  // feeds the keyboard controller. `exhausted` is true when a scripted input
  // has nothing more to give (a headless wait for a key then ends).
  class Input : public Device {
   public:
    virtual bool exhausted() const = 0;
  };
  void setInput(Input* input);
  Input* input() const;

 private:
  // RAM ends and the VGA's window (A0000h-BFFFFh) begins here.
  static constexpr uint32_t kLowRamEnd = 0xA0000, kVideoWindow = 0x20000;
  uint8_t read8Other(uint32_t linear);
  void write8Other(uint32_t linear, uint8_t value);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  // Inside impl_ and its VGA, for the inline paths.
  const Time* now_;  // the clock
  uint64_t* activity_ = nullptr;
  uint8_t* low_ = nullptr;  // the first MiB
  const PlainWrites* plain_ = nullptr;
};

}  // namespace pc
