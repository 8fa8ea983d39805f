// Any sequence of port writes, memory accesses, mode sets and elapsed time
// keeps the VGA inside its memory and tables while it scans frames out.
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"
#include "pc/vga/vga.h"

namespace {

// Reads every 97th pixel and, when present, the last DAC byte of each line, so a frame with a bad
// pointer or size faults here. Keeping the sum stops the reads from being optimised away.
class DiscardFrames : public pc::FrameSink {
 public:
  void frame(const pc::FrameInfo& info) override {
    unsigned sum = 0;
    for (int i = 0; i < info.width * info.height; i += 97) sum += info.pixels[i];
    if (info.lineDac)
      for (int l = 0; l < info.height; ++l) sum += info.lineDac[l][767];
    sink = sum + info.dac[767];
  }
  unsigned sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and reused, so registers and memory left by one input can reach the next; only mode
  // 13h is set again first.
  static pc::Machine machine{pc::MachineConfig{}};
  static DiscardFrames frames;
  machine.setFrameSink(&frames);
  pc::Vga& vga = machine.vga();
  vga.setMode(0x13);
  for (size_t i = 0; i + 3 < size; i += 4) {
    const uint8_t op = data[i], a = data[i + 1], b = data[i + 2], c = data[i + 3];
    switch (op & 7) {
      case 0:
        vga.writePort(uint16_t(0x3C0 + (a & 0x1F)), b);
        break;
      case 1:
        vga.readPort(uint16_t(0x3B0 + (a % 0x30)));
        break;
      case 2:
        vga.writeMem(uint32_t(a << 9 | b << 1 | (c & 1)) & 0x1FFFF, c);
        break;
      case 3:
        vga.readMem(uint32_t(a << 9 | b << 1) & 0x1FFFF);
        break;
      case 4:
        vga.copyMemBlock(uint32_t(a) << 8, uint32_t(b) << 8, uint32_t(c) * 64);
        break;
      case 5:
        // Start and length are not masked: a = c = FFh fills 65280 bytes from 1FE00h, past the
        // 1FFFFh where single accesses stop.
        vga.fillMemBlock(uint32_t(a) << 9, b, uint32_t(c) * 256);
        break;
      case 6:
        vga.setMode(a);
        break;
      default:
        machine.spend(pc::Time(a) * 40 * pc::kMicrosecond);
        break;
    }
  }
  // Longer than a 70 Hz frame (about 14.3 ms), so an input without time steps is scanned out too.
  machine.spend(15 * pc::kMillisecond);
  return 0;
}
