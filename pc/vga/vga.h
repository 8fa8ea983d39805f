// The VGA: four 64 KiB planes with latches, sequencer, graphics controller,
// CRTC, attribute controller, DAC and input status, scanned out line by line
// at the 70 Hz frame timing (800 dots x 449 lines at 25.175 MHz; lines 0-399
// displayed, vertical retrace lines 412-413). Each finished frame (at line
// 400) goes to the machine's frame sink.
//
// Before any change to video memory, a register or the DAC, the lines the
// beam has passed by the machine's current time are rendered with the old
// state, so mid-frame changes split the picture where the beam was.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/machine.h"
#include "pc/vga/plain_writes.h"
#include "pc/vga/scanout.h"

namespace pc {

class Vga final : public Device {
 public:
  explicit Vga(Machine& machine);
  ~Vga() override;

  // Ports 3B4h/3B5h, 3BAh, 3C0h-3CFh, 3D4h/3D5h, 3DAh. Input status (3DAh,
  // or 3BAh when misc output bit 0 is clear), the port of every wait, inline.
  uint8_t readPort(uint16_t port) {
    if (port != statusPort_) return readOtherPort(port);
    *attrFlipFlop_ = false;
    return scan_->status(machine_.now());
  }
  void writePort(uint16_t port, uint8_t value);
  // Video memory through the graphics controller's memory map, offset from
  // A0000h (0 ... 1FFFFh).
  uint8_t readMem(uint32_t offset) {
    uint8_t v;
    return plain_.load(offset, v) ? v : readMemFull(offset);
  }
  // Inline for the common modes (see PlainWrites), the rest out of line.
  void writeMem(uint32_t offset, uint8_t value) {
    if (!plain_.store(offset, value, machine_.now())) writeMemFull(offset, value);
  }
  // Bulk forms with the same result as the byte loops.
  void readMemBlock(uint32_t offset, uint8_t* dest, uint32_t bytes);
  void writeMemBlock(uint32_t offset, const uint8_t* source, uint32_t bytes);
  void fillMemBlock(uint32_t offset, uint8_t value, uint32_t bytes);
  void copyMemBlock(uint32_t destOffset, uint32_t sourceOffset, uint32_t bytes);

  // BIOS mode set: the mode's standard register values, default palette and
  // (text mode) font; clears memory unless bit 7 of mode is set.
  void setMode(uint8_t mode);
  uint8_t mode() const;  // last BIOS mode set
  // The 8x16 text font (256 glyphs x 16 rows) loaded into plane 2.
  static const uint8_t* defaultFont();
  // Writes `count` glyphs of `height` row bytes, from character `first`, into
  // font map `map` (0-7) of plane 2 at 32 bytes a glyph, as the BIOS font
  // services do (the registers are left as they were).
  void loadFont(const uint8_t* glyphs, int height, int first, int count, int map);

  // Direct views for tests and tools (no side effects).
  uint8_t plane(int p, uint32_t offset) const;
  void dac(uint8_t* rgb768) const;
  uint32_t latches() const;  // byte p = latch of plane p
  // Frames whose line 400 the beam has reached since power-on.
  uint64_t framesCompleted() const;
  // Video memory and the CPU write path as they are now. While a later
  // call returns the same value, writing the bytes written since again to
  // the same addresses would change nothing. kNoWriteToken when the write
  // path is more than a store (latches, logic, set/reset, rotation, bit
  // mask): writing twice there may not be writing once.
  static constexpr uint64_t kNoWriteToken = ~uint64_t(0);
  uint64_t writeToken();
  // The plain write path as it is now (the machine's inline write8).
  const PlainWrites& plainWrites() const { return plain_; }
  // Register file views (index registers as the ports address them).
  uint8_t sequencerRegister(uint8_t index) const;
  uint8_t graphicsRegister(uint8_t index) const;
  uint8_t crtcRegister(uint8_t index) const;
  uint8_t attributeRegister(uint8_t index) const;

  // Next time > now at which 3DAh bit 3 (vertical retrace) changes; for
  // waits that test only the retrace and need not wake at every line.
  Time nextRetraceChange(Time now) const;

  // Inline: a waiting program asks at every idle.
  Time nextEvent(Time now) const override { return scan_->next(now); }
  // At every poll point: one comparison while the beam stays in its line.
  void advanceTo(Time t) override {
    if (t >= *plain_.nextLineTime) advanceScan(t);
  }

 private:
  // The plain store in a cell that needs catching up first, or any write
  // the plain path does not take.
  void writeMemFull(uint32_t offset, uint8_t value);
  void writeMemSlow(uint32_t offset, uint8_t value);
  uint8_t readMemFull(uint32_t offset);
  void catchUpScan();
  uint8_t readOtherPort(uint16_t port);
  // After a write of misc output (bit 0 moves the CRTC and input status).
  void noteMisc();
  void advanceScan(Time t);
  // After anything that may change the write path's registers.
  void refreshPlainWrites();

  struct Impl;
  Machine& machine_;
  std::unique_ptr<Impl> impl_;
  PlainWrites plain_;
  // Inside impl_, for the inline paths.
  const vgahw::Scanout* scan_ = nullptr;
  bool* attrFlipFlop_ = nullptr;
  uint16_t statusPort_ = 0x3DA;
};

}  // namespace pc
