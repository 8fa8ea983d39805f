// Any bytes as a DOS name: parsing never crashes, and a name it accepts can
// only ever name a plain file inside its folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/dos/names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  pc::DosName parsed = pc::parseDosName(name);
  if (parsed.error == 0) {
    const std::string& f = parsed.file;
    bool safe = !f.empty() && f.size() <= 12 && f.find('/') == std::string::npos &&
                f.find('\\') == std::string::npos && f.find('\0') == std::string::npos &&
                f.find(':') == std::string::npos && f != "." && f != ".." && f[0] != '.';
    if (!safe) std::abort();
  }
  return 0;
}
