// Fuzzes what the player reads from outside: the response file (first byte
// even) and a module's pattern data (first byte odd). A response file that
// parses names only show programs; pattern reads stay inside the module.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "player/mod_patterns.h"
#include "player/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if ((data[0] & 1) == 0) {
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    auto options = player::parseOptions(text, "c:\\lumenf.mxo", error);
    if (!options) {
      if (error.find("lumenf.mxo") == std::string::npos) abort();  // the message names the file
      return 0;
    }
    for (const player::ProgramLine& line : options->programs)
      if (!player::isShowProgram(line.program)) abort();
    return 0;
  }
  player::ModPatterns patterns;
  if (!patterns.parse(data + 1, size - 1)) return 0;
  if (patterns.channels() < 1 || patterns.channels() > 32) abort();
  for (int p = 0; p < patterns.patternCount(); ++p)
    for (int row : {0, 63})
      for (int ch = 0; ch < patterns.channels(); ++ch) {
        player::ModEvent e = patterns.at(p, row, ch);
        if (e.sample > 31) abort();
      }
  patterns.at(patterns.patternCount(), 0, 0);  // outside: an empty event
  patterns.at(-1, 64, patterns.channels());
  return 0;
}
