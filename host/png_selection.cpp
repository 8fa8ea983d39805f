// Parsing of the --png value: "all", "every:N" or a list of frame numbers.
#include <cstdint>
#include <string>

#include "host/host.h"

namespace host {
namespace {

// A whole decimal number without sign or blanks that fits in 64 bits.
bool parseNumber(const std::string& text, uint64_t& out) {
  // The largest 64-bit value has 20 digits; longer text is refused even if it only has leading
  // zeros.
  if (text.empty() || text.size() > 20) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    uint64_t digit = uint64_t(c - '0');
    // Tested before multiplying, since the product would wrap. After 1844674407370955161 a digit 5
    // passes, as the limit is that same value; for a digit 6 the limit is one lower and the number
    // is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

}  // namespace

bool PngSelection::parse(const std::string& text, PngSelection& out, std::string& error) {
  // Filled aside and moved to out only on success, so a refused text leaves the caller's selection
  // as it was.
  PngSelection result;
  if (text == "all") {
    result.kind = Kind::All;
  } else if (text.rfind("every:", 0) == 0) {
    std::string number = text.substr(6);
    if (!parseNumber(number, result.every) || result.every == 0) {
      error = "--png every:N needs a frame count of at least 1, not \"" + number + "\"";
      return false;
    }
    result.kind = Kind::Every;
  } else {
    result.kind = Kind::List;
    size_t start = 0;
    while (true) {
      size_t comma = text.find(',', start);
      // Without a further comma this takes the rest of the text. A trailing comma therefore yields
      // an empty item, which parseNumber refuses.
      std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
      uint64_t frame = 0;
      if (!parseNumber(item, frame)) {
        error = "--png expects all, every:N or frame numbers separated by commas; \"" + item +
                "\" is not a frame number";
        return false;
      }
      result.frames.insert(frame);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  out = std::move(result);
  return true;
}

bool PngSelection::wants(uint64_t frame) const {
  switch (kind) {
    case Kind::None:
      return false;
    case Kind::All:
      return true;
    case Kind::Every:
      // The zero test guards the modulo for a selection not filled by parse. Frame 0 matches every
      // step.
      return every != 0 && frame % every == 0;
    case Kind::List:
      return frames.count(frame) != 0;
  }
  return false;
}

}  // namespace host
