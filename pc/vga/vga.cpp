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
  void catchUp() {
    const Time t = machine.now();
    if (t >= scan.nextLineTime()) scan.catchUp(t, machine);
  }
  // Before a change of something the picture depends on.
  void sync() {
    catchUp();
    scan.markChanged();
  }
  bool crtcPort(uint16_t port, uint16_t colourPort) const {
    return port == ((state.misc & 1) ? colourPort : uint16_t(colourPort - 0x20));
  }
  Machine& machine;
  vgahw::VgaState state;
  vgahw::Scanout scan;
  // Writes of the registers that steer CPU writes (and mode sets): where a
  // byte lands may have changed.
  uint64_t accessWrites = 0;
};

Vga::Vga(Machine& machine) : machine_(machine), impl_(new Impl(machine)) {
  vgahw::applyMode(impl_->state, 0x03, defaultFont());
  plain_.vram = impl_->state.vram.data();
  plain_.latch = &impl_->state.latch;
  plain_.nextLineTime = impl_->scan.nextLineTimeAddress();
  plain_.changed = impl_->scan.changedFlag();
  scan_ = &impl_->scan;
  attrFlipFlop_ = &impl_->state.attrFlipFlop;
  noteMisc();
  refreshPlainWrites();
}

void Vga::refreshPlainWrites() {
  const vgahw::VgaState& s = impl_->state;
  plain_.start = s.windowStart;
  plain_.size = s.windowSize;
  plain_.mapMask = s.mapMask32;
  const bool latchStore = s.gc[8] == 0;  // any write mode stores the latches
  const bool chain4 = s.writeAddressing == vgahw::Addressing::Chain4;
  if (s.writeAddressing == vgahw::Addressing::OddEven || !(s.simpleWrite || latchStore))
    plain_.kind = PlainWrites::None;
  else if (latchStore)
    plain_.kind = chain4 ? PlainWrites::Chain4Latch : PlainWrites::PlanarLatch;
  else
    plain_.kind = chain4 ? PlainWrites::Chain4 : PlainWrites::Planar;
  plain_.planarRead = s.readAddressing == vgahw::Addressing::Planar && !(s.gc[5] & 0x08);
  plain_.readShift = uint8_t((s.gc[4] & 3) * 8);
}

void Vga::catchUpScan() { impl_->catchUp(); }

uint64_t Vga::writeToken() {
  if (!impl_->state.simpleWrite) return kNoWriteToken;
  return (impl_->scan.changes() + impl_->accessWrites) & (kNoWriteToken >> 1);
}
Vga::~Vga() = default;

void Vga::noteMisc() { statusPort_ = (impl_->state.misc & 1) ? 0x3DA : 0x3BA; }

uint8_t Vga::readOtherPort(uint16_t port) {
  vgahw::VgaState& s = impl_->state;
  // The CRTC and input status at 3Dxh, or 3Bxh when misc output bit 0 is
  // clear; input status first, the port of every wait.
  if ((port & 0xFFF0) == ((s.misc & 1) ? 0x3D0 : 0x3B0)) {
    switch (port & 0x0F) {
      case 0x0A:
        s.attrFlipFlop = false;
        return impl_->scan.status(impl_->machine.now());
      case 0x04:
        return s.crtcIndex;
      case 0x05:
        return s.crtcIndex <= 0x18 ? s.crtc[s.crtcIndex] : 0xFF;
      default:
        return 0xFF;
    }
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
  vgahw::VgaState& s = impl_->state;
  // The map mask only chooses the planes CPU writes reach: scan-out never
  // reads it, so it needs no catch-up and changes nothing else.
  if (port == 0x3C5 && (s.seqIndex & 7) == 2) {
    s.seq[2] = value;
    s.mapMask32 = vgahw::expandPlanes(value);
    s.plainStore = s.simpleWrite && s.mapMask32 == 0xFFFFFFFFu;
    plain_.mapMask = s.mapMask32;
    ++impl_->accessWrites;
    return;
  }
  // Lines already passed keep the old registers and DAC.
  impl_->catchUp();
  if (impl_->crtcPort(port, 0x3D4)) {
    s.crtcIndex = value;
    return;
  }
  if (impl_->crtcPort(port, 0x3DA)) {
    s.featureControl = value;
    return;
  }
  switch (port) {
    case 0x3C2:
      s.misc = value;
      noteMisc();
      return;
    case 0x3C4:
      s.seqIndex = value;
      return;
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
      // The DAC alone: every line notes the DAC it shows, the picture stays.
      vgahw::writeDacPort(s, port, value);
      return;
    case 0x3CE:
      s.gcIndex = value;
      return;
    case 0x3CF:
      vgahw::writeGraphics(s, s.gcIndex, value);
      ++impl_->accessWrites;
      refreshPlainWrites();
      return;
    default:
      break;
  }
  // Scan-out reads sequencer 01h and 03h, every CRTC and attribute
  // register, the palette address source and the DAC mask (the rest only
  // steer CPU access). A write changes at most one of them, so the picture
  // changed when that one did.
  if (impl_->crtcPort(port, 0x3D5)) {
    const uint8_t index = s.crtcIndex;
    if (index > 0x18) return;
    const uint8_t old = s.crtc[index];
    vgahw::writeCrtc(s, index, value);
    if (s.crtc[index] != old) impl_->scan.markChanged();
  } else if (port == 0x3C0) {
    const uint8_t index = s.attrIndex & 0x1F;
    const uint8_t oldSource = s.attrIndex & 0x20, old = s.attr[index];
    vgahw::writeAttributePort(s, value);
    if ((s.attrIndex & 0x20) != oldSource || s.attr[index] != old) impl_->scan.markChanged();
  } else if (port == 0x3C5) {
    const uint8_t index = s.seqIndex & 7;
    const uint8_t old = s.seq[index];
    vgahw::writeSequencer(s, s.seqIndex, value);
    ++impl_->accessWrites;
    refreshPlainWrites();
    if ((index == 1 || index == 3) && s.seq[index] != old) impl_->scan.markChanged();
  } else if (port == 0x3C6) {
    const uint8_t old = s.dacMask;
    vgahw::writeDacPort(s, port, value);
    if (s.dacMask != old) impl_->scan.markChanged();
  }
}

uint8_t Vga::readMemFull(uint32_t offset) { return vgahw::readByte(impl_->state, offset); }

void Vga::writeMemFull(uint32_t offset, uint8_t value) {
  const PlainWrites& p = plain_;
  const uint32_t a = offset - p.start;
  if (p.kind == PlainWrites::None || a >= p.size) return writeMemSlow(offset, value);
  const bool chain4 = p.kind & PlainWrites::Chain4;
  uint32_t& cell = p.vram[chain4 ? a & 0xFFFC : a & 0xFFFF];
  const uint32_t planes = chain4 ? p.mapMask & (0xFFu << ((a & 3) * 8)) : p.mapMask;
  const uint32_t d = (p.kind & 4) ? *p.latch : value * 0x01010101u;
  const uint32_t next = (cell & ~planes) | (d & planes);
  if (next == cell) return;
  // Lines the beam has passed are drawn with the old contents first.
  if (machine_.now() >= *p.nextLineTime) catchUpScan();
  *p.changed = true;
  cell = next;
}

void Vga::writeMemSlow(uint32_t offset, uint8_t value) {
  impl_->catchUp();
  if (vgahw::writeByte(impl_->state, offset, value)) impl_->scan.markChanged();
}

void Vga::readMemBlock(uint32_t offset, uint8_t* dest, uint32_t bytes) {
  vgahw::readBlock(impl_->state, offset, dest, bytes);
}

void Vga::writeMemBlock(uint32_t offset, const uint8_t* source, uint32_t bytes) {
  impl_->catchUp();
  if (vgahw::writeBlock(impl_->state, offset, source, bytes)) impl_->scan.markChanged();
}

void Vga::fillMemBlock(uint32_t offset, uint8_t value, uint32_t bytes) {
  impl_->catchUp();
  if (vgahw::fillBlock(impl_->state, offset, value, bytes)) impl_->scan.markChanged();
}

void Vga::copyMemBlock(uint32_t destOffset, uint32_t sourceOffset, uint32_t bytes) {
  impl_->catchUp();
  if (vgahw::copyBlock(impl_->state, destOffset, sourceOffset, bytes)) impl_->scan.markChanged();
}

void Vga::setMode(uint8_t mode) {
  impl_->sync();
  vgahw::applyMode(impl_->state, mode, defaultFont());
  noteMisc();
  ++impl_->accessWrites;
  refreshPlainWrites();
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

Time Vga::nextRetraceChange(Time now) const { return vgahw::Scanout::nextRetraceChange(now); }

void Vga::advanceScan(Time t) { impl_->scan.catchUp(t, impl_->machine); }

}  // namespace pc
