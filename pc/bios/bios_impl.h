// Private state of the BIOS, shared by its service files (bios.cpp: boot and
// the timer tick; keyboard.cpp: int 9 and int 16h).
#pragma once

#include <cstdint>

#include "pc/bios/bios.h"
#include "pc/bios/video.h"

namespace pc {

// The BIOS data area fields the services use (linear addresses).
namespace bda {
constexpr uint32_t kEquipment = 0x410;
constexpr uint32_t kMemorySize = 0x413;
constexpr uint32_t kShiftFlags = 0x417;
constexpr uint32_t kShiftFlags2 = 0x418;
constexpr uint32_t kKeyHead = 0x41A;
constexpr uint32_t kKeyTail = 0x41C;
constexpr uint32_t kKeyBuffer = 0x41E;
constexpr uint32_t kTicks = 0x46C;
constexpr uint32_t kMidnight = 0x470;
constexpr uint32_t kKeyBufferStart = 0x480;
constexpr uint32_t kKeyBufferEnd = 0x482;
constexpr uint32_t kKeyboardFlags3 = 0x496;
constexpr uint32_t kKeyboardLeds = 0x497;
}  // namespace bda

// Ticks in a day: 24 h at 1193182 / 65536 Hz.
constexpr uint32_t kTicksPerDay = 0x1800B0;

struct Bios::Impl {
  explicit Impl(Machine& m) : machine(m), video(m) {}
  Machine& machine;
  VideoBios video;
  bool booted = false;
  // int 9 decoding state
  bool e0 = false;
  int pauseBytes = 0;  // bytes of the E1 (Pause) sequence still to skip
  // int 16h 01h spin detection: the machine activity after the last empty
  // answer; a repeat with nothing in between waits instead of polling.
  uint64_t lastEmptyPeek = ~uint64_t(0);

  void timerTick();
  void timeOfDay(Regs& regs);
  void keyboardInterrupt();
  void translate(uint8_t code);
  bool storeKey(uint16_t word);
  bool bufferEmpty();
  uint16_t peekKey();
  uint16_t takeKey();
  void waitForKey();
};

}  // namespace pc
