// Outside text into the two option parsers of the host: they must never
// crash, and what they accept must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<host::KeyItem> items;
  std::string error;
  bool ok = host::parseKeyScript(text, items, error);
  if (!ok && error.empty()) std::abort();  // a refusal always says why
  if (!ok && !items.empty()) std::abort();
  host::PngSelection selection;
  if (!host::PngSelection::parse(text, selection, error) &&
      selection.kind != host::PngSelection::Kind::None) {
    std::abort();
  }
  selection.wants(0);
  selection.wants(UINT64_MAX);
  return 0;
}
