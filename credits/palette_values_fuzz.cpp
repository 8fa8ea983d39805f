// libFuzzer target: palettes whose components go past the DAC's 63 (a damaged
// or foreign .PAL member), through what the programs do with them: written
// to the DAC and read back, stepped toward another palette, and the credits'
// table-driven exit fade. Nothing reads outside its tables and the DAC keeps
// six bits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "credits/palette_fades.h"
#include "pc/machine.h"
#include "runtime/vga_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pc::Machine machine{[] {
    pc::MachineConfig config;
    config.extendedMemory = 0;
    return config;
  }()};
  // Mode 13h, as the programs that load these palettes run in: its scan-out
  // is far cheaper than the text mode's.
  static const bool graphics = [] {
    pc::Regs r;
    r.setAx(0x0013);
    machine.interrupt(0x10, r);
    return true;
  }();
  (void)graphics;
  if (size < 2) return 0;
  std::array<uint8_t, 768> a{}, b{}, c{};
  for (size_t i = 0; i < 768; ++i) {
    a[i] = data[(i + 1) % size];
    b[i] = data[(i * 7 + 2) % size];
  }
  runtime::setPalette(machine, 0, 256, a.data());
  runtime::getPalette(machine, 0, 256, c.data());
  for (uint8_t v : c)
    if (v > 63) std::abort();
  runtime::stepToPalette(256, a.data(), c.data(), b.data());

  credits::Palette working = credits::workingPalette(a.data());
  for (int level = 32; level >= 0; level -= 1 + data[0] % 8)
    credits::exitFadeStep(machine, working, level);
  credits::readDac(machine, c.data(), 0, 256);
  for (uint8_t v : c)
    if (v > 63) std::abort();
  return 0;
}
