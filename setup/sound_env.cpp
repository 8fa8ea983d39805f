#include "setup/sound_env.h"

#include <cstddef>

#include "setup/sound_limits.h"

namespace setup {

namespace {

// Accumulates value * base + (code - 48) for every character from `pos` up
// to the next `stop` or the end, in wrapping 16-bit arithmetic as the old
// card installers' parsers did; leaves `pos` at the stop character.
uint16_t accumulate(std::string_view s, size_t& pos, char stop, uint16_t base) {
  uint16_t value = 0;
  for (; pos < s.size() && s[pos] != stop; ++pos) {
    value = uint16_t(value * base + uint16_t(uint8_t(s[pos]) - 48u));
  }
  return value;
}

// One separator is skipped unless it is the value's last character.
void skipSeparator(std::string_view s, size_t& pos) {
  if (pos + 1 < s.size()) ++pos;
}

}  // namespace

void parseUltrasnd(std::string_view s, SetupConfig& config) {
  config.device = 5;
  config.port = 0;
  config.irq = 0;
  config.dma = 0;
  size_t pos = 0;
  config.port = accumulate(s, pos, ',', 16);
  skipSeparator(s, pos);
  config.dma = accumulate(s, pos, ',', 10);
  skipSeparator(s, pos);
  accumulate(s, pos, ',', 10);
  skipSeparator(s, pos);
  config.irq = accumulate(s, pos, ',', 10);
}

void parseBlaster(std::string_view s, SetupConfig& config) {
  config.device = 4;
  config.port = 0;
  config.irq = 0;
  config.dma = 0;
  size_t pos = 0;
  while (pos < s.size()) {
    const char selector = s[pos++];
    switch (selector) {
      case 'A':
        config.port = accumulate(s, pos, ' ', 16);
        break;
      case 'I':
        config.irq = accumulate(s, pos, ' ', 10);
        break;
      case 'D':
        config.dma = accumulate(s, pos, ' ', 10);
        break;
      default:
        accumulate(s, pos, ' ', 10);  // a field the player does not need
        break;
    }
    // A space that is the last character is not skipped: it starts an
    // empty, discarded field.
    skipSeparator(s, pos);
  }
}

std::string detectSound(const SoundEnvironment& env, SetupConfig& config) {
  // A value the player would refuse is not taken: the detection goes on as
  // though that variable were not set, and says which one it passed over.
  std::string refused;
  auto take = [&](const char* name, auto parse, const std::string& value) {
    SetupConfig parsed = config;
    parse(value, parsed);
    const std::string fault = cardFault(parsed);
    if (fault.empty()) {
      config = parsed;
      return true;
    }
    refused += std::string(name) + ": " + fault + "; the variable is not used.\r\n";
    return false;
  };
  if (!env.ultrasnd.empty() && (config.device == 5 || config.device == 8) &&
      take("ULTRASND", parseUltrasnd, env.ultrasnd))
    return refused;
  if (!env.blaster.empty() && config.device != 5 && config.device != 7 &&
      take("BLASTER", parseBlaster, env.blaster))
    return refused;
  config.port = 0x3F8;
  config.irq = 4;
  config.dma = 1;
  return refused;
}

}  // namespace setup
