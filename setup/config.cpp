/*
 * Packs the settings into a fixed record and unpacks them again. Byte 0 is the device, and five
 * 16-bit words follow at offsets 1 to 9. Neither direction checks ranges, so a caller has to judge
 * the decoded values itself.
 */
#include "setup/config.h"

#include <algorithm>

namespace setup {

namespace {

void put16(ConfigRecord& r, size_t at, uint16_t v) {
  r[at] = uint8_t(v);
  r[at + 1] = uint8_t(v >> 8);
}

uint16_t get16(const ConfigRecord& r, size_t at) { return uint16_t(r[at] | (r[at + 1] << 8)); }

}  // namespace

ConfigRecord encodeConfig(const SetupConfig& c) {
  ConfigRecord r{};
  r[0] = uint8_t(c.device);
  put16(r, 1, c.rate);
  put16(r, 3, c.port);
  put16(r, 5, c.irq);
  put16(r, 7, c.dma);
  put16(r, 9, c.viscosity);
  return r;
}

SetupConfig decodeConfig(const uint8_t* bytes, size_t size, const SetupConfig& base) {
  // Overlay the bytes the file has on the base record, so a short file
  // changes exactly the bytes it supplies.
  ConfigRecord r = encodeConfig(base);
  // Bytes past the eleventh are ignored. Two bytes 08h 40h over a base rate of 16000 (3E80h) give
  // 3E40h, 15936.
  std::copy_n(bytes, std::min(size, kConfigRecordSize), r.begin());
  SetupConfig c;
  // A stored byte above 127 turns negative: FFh becomes -1.
  c.device = int8_t(r[0]);
  c.rate = get16(r, 1);
  c.port = get16(r, 3);
  c.irq = get16(r, 5);
  c.dma = get16(r, 7);
  c.viscosity = get16(r, 9);
  return c;
}

SetupConfig fallbackConfig() {
  SetupConfig c;
  c.device = 8;
  c.rate = 16000;
  c.port = 0x220;
  c.irq = 7;
  c.dma = 1;
  c.viscosity = 2;
  return c;
}

std::string viscosityName(uint16_t viscosity) {
  switch (viscosity) {
    case 0:
      return "puree";
    case 1:
      return "soppa";
    case 3:
      return "super-fluid Helium";
    default:
      return "water";
  }
}

}  // namespace setup
