// libFuzzer target: ULTRASND values of any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "setup/sound_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup::SetupConfig config;
  setup::parseUltrasnd(std::string_view(reinterpret_cast<const char*>(data), size), config);
  if (config.device != 5) __builtin_trap();
  return 0;
}
