// The VGA unit: port decoding (3C0h-3CFh always; the CRTC and input status
// at 3D4h/3D5h/3DAh, or 3B4h/3B5h/3BAh when misc output bit 0 is clear),
// the memory window, and the catch-up of scan-out before every change.
#include "pc/vga/vga.h"

#include <cstring>

#include "pc/vga/memory_access.h"
#include "pc/vga/scanout.h"

namespace pc {

struct Vga::Impl {
  explicit Impl(Machine& m) : machine(m), scan(state) {}
  // Before a change: draw the lines the beam has entered with the old state.
  // One comparison while the beam stays inside the current line.
  // Every caller is about to change something the picture may depend on.
  void sync() {
    Time t = machine.now();
    if (t >= scan.nextLineTime()) scan.catchUp(t, machine);
    scan.markChanged();
  }
  bool crtcPort(uint16_t port, uint16_t colourPort) const {
    return port == ((state.misc & 1) ? colourPort : uint16_t(colourPort - 0x20));
  }

  Machine& machine;
  vgahw::VgaState state;
  vgahw::Scanout scan;
};

Vga::Vga(Machine& machine) : impl_(new Impl(machine)) {
  vgahw::applyMode(impl_->state, 0x03, defaultFont());
}
Vga::~Vga() = default;

uint8_t Vga::readPort(uint16_t port) {
  vgahw::VgaState& s = impl_->state;
  if (impl_->crtcPort(port, 0x3D4)) return s.crtcIndex;
  if (impl_->crtcPort(port, 0x3D5)) return s.crtcIndex <= 0x18 ? s.crtc[s.crtcIndex] : 0xFF;
  if (impl_->crtcPort(port, 0x3DA)) {
    s.attrFlipFlop = false;
    return vgahw::Scanout::inputStatus(impl_->machine.now());
  }
  switch (port) {
    case 0x3C0:
      return s.attrIndex;
    case 0x3C1:
      return vgahw::readAttributeData(s);
    case 0x3C2:
      return 0x00;
    case 0x3C3:
      return 0x01;
    case 0x3C4:
      return s.seqIndex;
    case 0x3C5:
      return s.seq[s.seqIndex & 7];
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
      return vgahw::readDacPort(s, port);
    case 0x3CA:
      return s.featureControl;
    case 0x3CC:
      return s.misc;
    case 0x3CE:
      return s.gcIndex;
    case 0x3CF:
      return s.gc[s.gcIndex & 15];
    default:
      return 0xFF;
  }
}

void Vga::writePort(uint16_t port, uint8_t value) {
  impl_->sync();
  vgahw::VgaState& s = impl_->state;
  if (impl_->crtcPort(port, 0x3D4)) {
    s.crtcIndex = value;
    return;
  }
  if (impl_->crtcPort(port, 0x3D5)) {
    vgahw::writeCrtc(s, s.crtcIndex, value);
    return;
  }
  if (impl_->crtcPort(port, 0x3DA)) {
    s.featureControl = value;
    return;
  }
  switch (port) {
    case 0x3C0:
      vgahw::writeAttributePort(s, value);
      break;
    case 0x3C2:
      s.misc = value;
      break;
    case 0x3C4:
      s.seqIndex = value;
      break;
    case 0x3C5:
      vgahw::writeSequencer(s, s.seqIndex, value);
      break;
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
      vgahw::writeDacPort(s, port, value);
      break;
    case 0x3CE:
      s.gcIndex = value;
      break;
    case 0x3CF:
      vgahw::writeGraphics(s, s.gcIndex, value);
      break;
    default:
      break;
  }
}

uint8_t Vga::readMem(uint32_t offset) { return vgahw::readByte(impl_->state, offset); }

void Vga::writeMem(uint32_t offset, uint8_t value) {
  impl_->sync();
  vgahw::writeByte(impl_->state, offset, value);
}

void Vga::readMemBlock(uint32_t offset, uint8_t* dest, uint32_t bytes) {
  vgahw::readBlock(impl_->state, offset, dest, bytes);
}

void Vga::writeMemBlock(uint32_t offset, const uint8_t* source, uint32_t bytes) {
  impl_->sync();
  vgahw::writeBlock(impl_->state, offset, source, bytes);
}

void Vga::fillMemBlock(uint32_t offset, uint8_t value, uint32_t bytes) {
  impl_->sync();
  vgahw::fillBlock(impl_->state, offset, value, bytes);
}

void Vga::copyMemBlock(uint32_t destOffset, uint32_t sourceOffset, uint32_t bytes) {
  impl_->sync();
  vgahw::copyBlock(impl_->state, destOffset, sourceOffset, bytes);
}

void Vga::setMode(uint8_t mode) {
  impl_->sync();
  vgahw::applyMode(impl_->state, mode, defaultFont());
}

void Vga::loadFont(const uint8_t* glyphs, int height, int first, int count, int map) {
  impl_->sync();
  static constexpr uint32_t kMapOffset[8] = {0x0000, 0x4000, 0x8000, 0xC000,
                                             0x2000, 0x6000, 0xA000, 0xE000};
  height = height < 0 ? 0 : height > 32 ? 32 : height;
  for (int i = 0; i < count; ++i) {
    const int ch = first + i;
    if (ch < 0 || ch > 255) continue;
    for (int r = 0; r < 32; ++r) {
      uint32_t& w = impl_->state.vram[(kMapOffset[map & 7] + ch * 32 + r) & 0xFFFF];
      uint8_t row = r < height ? glyphs[i * height + r] : 0;
      w = (w & 0xFF00FFFFu) | uint32_t(row) << 16;
    }
  }
}

uint8_t Vga::mode() const { return impl_->state.biosMode; }

uint8_t Vga::plane(int p, uint32_t offset) const {
  return uint8_t(impl_->state.vram[offset & 0xFFFF] >> ((p & 3) * 8));
}

void Vga::dac(uint8_t* rgb768) const { std::memcpy(rgb768, impl_->state.dac.data(), 768); }

uint32_t Vga::latches() const { return impl_->state.latch; }

uint64_t Vga::framesCompleted() const { return impl_->scan.framesDone(); }

uint8_t Vga::sequencerRegister(uint8_t index) const { return impl_->state.seq[index & 7]; }
uint8_t Vga::graphicsRegister(uint8_t index) const { return impl_->state.gc[index & 15]; }
uint8_t Vga::crtcRegister(uint8_t index) const { return impl_->state.crtc[index & 31]; }
uint8_t Vga::attributeRegister(uint8_t index) const { return impl_->state.attr[index & 31]; }

Time Vga::nextEvent(Time now) const { return vgahw::Scanout::nextEvent(now); }

Time Vga::nextRetraceChange(Time now) const { return vgahw::Scanout::nextRetraceChange(now); }

void Vga::advanceTo(Time t) {
  if (t >= impl_->scan.nextLineTime()) impl_->scan.catchUp(t, impl_->machine);
}

}  // namespace pc
