// Scan-out of one frame per mode, and VGA byte-write throughput (single
// bytes and block writes) against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "pc/vga/scanout.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_state.h"

namespace pc {
namespace {

void frameOfMode(benchmark::State& state, uint8_t mode, bool unchained) {
  vgahw::VgaState s;
  vgahw::applyMode(s, mode, Vga::defaultFont());
  if (unchained) {
    // Sequencer 4 turns chaining off for memory access, while CRTC 14h and 17h switch scan-out
    // from doubleword to byte addressing. Without the CRTC pair the lines would still read every
    // fourth cell.
    vgahw::writeSequencer(s, 4, 0x06);
    vgahw::writeCrtc(s, 0x14, 0x00);
    vgahw::writeCrtc(s, 0x17, 0xE3);
  }
  // The odd multiplier, cut to 32 bits, gives every cell a different value, so the picture has no
  // runs of equal cells.
  for (size_t i = 0; i < s.vram.size(); ++i) s.vram[i] = uint32_t(i * 2654435761u);
  vgahw::Scanout scan(s);
  for (auto _ : state) {
    scan.renderWholeFrame();
    benchmark::DoNotOptimize(scan.pixels());
  }
}

void BM_ScanoutFrame256Chained(benchmark::State& state) { frameOfMode(state, 0x13, false); }
void BM_ScanoutFrame256Unchained(benchmark::State& state) { frameOfMode(state, 0x13, true); }
void BM_ScanoutFrame16Planar(benchmark::State& state) { frameOfMode(state, 0x0D, false); }
void BM_ScanoutFrameText(benchmark::State& state) { frameOfMode(state, 0x03, false); }
BENCHMARK(BM_ScanoutFrame256Chained)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanoutFrame256Unchained)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanoutFrame16Planar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanoutFrameText)->Unit(benchmark::kMicrosecond);

// One mode 13h screen: 320 x 200 pixels of one byte.
constexpr uint32_t kBytes = 64000;

std::vector<uint8_t> picture() {
  std::vector<uint8_t> p(kBytes);
  // The cast wraps at 256: byte 20 is 260, stored as 4.
  for (uint32_t i = 0; i < kBytes; ++i) p[i] = uint8_t(i * 13);
  return p;
}

// Each pass writes the same picture to the same place, so from the second pass on the bytes
// already match.
void BM_VgaWriteBytes(benchmark::State& state) {
  Machine m{MachineConfig{}};
  Vga& vga = m.vga();
  vga.setMode(0x13);
  const std::vector<uint8_t> p = picture();
  for (auto _ : state)
    for (uint32_t i = 0; i < kBytes; ++i) vga.writeMem(i, p[i]);
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

void BM_VgaWriteBlock(benchmark::State& state) {
  Machine m{MachineConfig{}};
  Vga& vga = m.vga();
  vga.setMode(0x13);
  const std::vector<uint8_t> p = picture();
  for (auto _ : state) vga.writeMemBlock(0, p.data(), kBytes);
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

void BM_VgaLatchCopyUnchained(benchmark::State& state) {
  Machine m{MachineConfig{}};
  Vga& vga = m.vga();
  vga.setMode(0x13);
  vga.writePort(0x3C4, 4), vga.writePort(0x3C5, 0x06);
  // A bit mask of 0 takes every written bit from the latches, so one address copies all enabled
  // planes at once.
  vga.writePort(0x3CE, 8), vga.writePort(0x3CF, 0x00);
  for (auto _ : state) vga.copyMemBlock(16000, 0, 16000);
  // Counts addresses, not plane bytes: 16000 addresses hold a whole unchained page of 64000
  // pixels.
  state.SetBytesProcessed(int64_t(state.iterations()) * 16000);
}

void BM_PlainMemcpy(benchmark::State& state) {
  const std::vector<uint8_t> p = picture();
  std::vector<uint8_t> dest(kBytes);
  for (auto _ : state) {
    std::memcpy(dest.data(), p.data(), kBytes);
    benchmark::DoNotOptimize(dest.data());
    // With the pointer exposed above, this makes the copied bytes count as read, so the memcpy
    // cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

BENCHMARK(BM_VgaWriteBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VgaWriteBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VgaLatchCopyUnchained)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pc
