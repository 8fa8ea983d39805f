// Sound settings from the environment variables that the SoundBlaster and
// Gravis Ultrasound installers leave (BLASTER, ULTRASND).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "setup/config.h"

namespace setup {

// "240,1,1,11,5": port (hex), DMA, skipped, IRQ. Sets device 5 and port,
// DMA, IRQ (0 when absent). Digits only: every character adds its code - 48.
void parseUltrasnd(std::string_view value, SetupConfig& config);
// "A220 I5 D1 H5 P330 T6": A port (hex), I IRQ, D DMA; other fields ignored.
// Sets device 4 and port, IRQ, DMA (0 when absent). Upper-case selectors only.
void parseBlaster(std::string_view value, SetupConfig& config);

// The two variables as the setup reads them (absent and empty alike).
struct SoundEnvironment {
  std::string ultrasnd;
  std::string blaster;
};

// ULTRASND when set and the device is 5 or 8; else BLASTER when set and the
// device is neither 5 nor 7; else port 3F8h, IRQ 4, DMA 1, device unchanged.
// A variable whose port, IRQ or DMA channel the player would refuse counts
// as not set; returns one line (CR LF) per variable passed over, naming it
// and the fault, or "" when none was.
std::string detectSound(const SoundEnvironment& env, SetupConfig& config);

}  // namespace setup
