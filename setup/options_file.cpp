#include "setup/options_file.h"

#include "setup/devices.h"

namespace setup {

namespace {

// " /off:N" padded so that the columns line up as in the player's own
// examples: three blanks before a four-digit position, one before six.
std::string offsetField(uint32_t offset) {
  const std::string digits = std::to_string(offset);
  const size_t blanks = digits.size() < 6 ? 7 - digits.size() : 1;
  return std::string(blanks, ' ') + "/off:" + digits;
}

}  // namespace

std::string optionsText(const SetupConfig& c, const ModuleOffsets& offsets) {
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  line(kOptionsHeader);
  line("");
  line("/nb");
  line("/port:" + std::to_string(c.port));
  line("/irq:" + std::to_string(c.irq));
  if (c.device == kDeviceGus || c.device == kDeviceNoSound) {
    line("/d:" + driverName(c.device));
  } else {
    line("/dma:" + std::to_string(c.dma));
    line("/d:" + driverName(c.device));
    line("/f:" + std::to_string(c.rate));
  }
  line("");
  line("   /v:80  lumenf.exe" + offsetField(offsets.intro) + " /sh:lumenf.003");
  line("/  /v:80  lumenf.exe" + offsetField(offsets.main) + " /sh:lumenf.004");
  line("/  /v:128 lumenf.exe" + offsetField(offsets.credits) + " /sh:lumenf.005 " +
       std::to_string(c.viscosity));
  line("/");
  return out;
}

}  // namespace setup
