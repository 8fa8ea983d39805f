// The setup's configuration record (C:\LUMENF.CFG): one 11-byte record,
// little-endian, no header. The fields are used as they stand when read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace setup {

constexpr size_t kConfigRecordSize = 11;
using ConfigRecord = std::array<uint8_t, kConfigRecordSize>;

struct SetupConfig {
  int8_t device = 8;  // 0-7 (devices.h); 8 = none chosen yet
  uint16_t rate = 16000;
  uint16_t port = 0;
  uint16_t irq = 0;
  uint16_t dma = 0;
  uint16_t viscosity = 2;
  friend bool operator==(const SetupConfig&, const SetupConfig&) = default;
};

ConfigRecord encodeConfig(const SetupConfig& config);
// Bytes of a record read from a file: a record shorter than 11 bytes
// supplies only its own bytes; the rest of each field keeps `base`.
SetupConfig decodeConfig(const uint8_t* bytes, size_t size, const SetupConfig& base);

// What a configuration file that supplies no field gives: no device chosen,
// 16000 Hz, the usual SoundBlaster resources, viscosity 2.
SetupConfig fallbackConfig();

// "puree", "soppa", "water", "super-fluid Helium"; any other value "water".
std::string viscosityName(uint16_t viscosity);

}  // namespace setup
