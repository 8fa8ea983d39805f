/*
 * Maps module tags to channel counts and back; several tags share a count, so a tag read may
 * differ from the one written for it.
 */
#include "formats/mod_format.h"

#include <cstring>

namespace formats {

int modChannelsOfTag(const uint8_t* t) {
  auto is = [t](const char* s) { return std::memcmp(t, s, 4) == 0; };
  if (is("M.K.") || is("M!K!") || is("FLT4") || is("4CHN")) return 4;
  if (is("6CHN")) return 6;
  if (is("8CHN") || is("OCTA") || is("CD81") || is("FLT8")) return 8;
  auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  if (digit(t[0]) && t[1] == 'C' && t[2] == 'H' && t[3] == 'N') return t[0] - '0';
  // The two-digit form has no room for the N: 16CH gives 1 * 10 + 6 = 16.
  if (digit(t[0]) && digit(t[1]) && t[2] == 'C' && t[3] == 'H')
    return (t[0] - '0') * 10 + t[1] - '0';
  return 0;
}

const char* modTagOf(int channels) {
  switch (channels) {
    case 4:
      return "M.K.";
    case 6:
      return "6CHN";
    case 8:
      return "8CHN";
    default:
      return nullptr;
  }
}

}  // namespace formats
