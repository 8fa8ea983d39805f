// Walks a stream item by item, as the decoder reads it, counting the forms
// and the gap between output written and input read: an in-place unpack is
// safe when that gap never exceeds its final value (decoded size − packed
// size) at a moment the decoder writes.
#include <algorithm>

#include "content/lzss3_encoder.h"

namespace content {

Lzss3StreamInfo lzss3Inspect(const std::vector<uint8_t>& s) {
  Lzss3StreamInfo info;
  const size_t n = s.size();
  size_t in = 0, out = 0;
  int64_t worst = 0;  // largest out − in at a moment of writing
  auto check = [&] {
    worst = std::max(worst, static_cast<int64_t>(out) - static_cast<int64_t>(in));
  };
  unsigned bit = 8;
  uint8_t flags = 0;
  while (in < n) {
    if (bit == 8) {
      flags = s[in++];
      bit = 0;
      if (in >= n) break;
    }
    const bool literal = (flags >> bit) & 1;
    ++bit;
    if (literal) {
      ++in;
      ++out;
      ++info.literals;
      check();
      continue;
    }
    if (in + 2 > n) {
      info.wellFormed = false;
      break;
    }
    const uint8_t b0 = s[in], b1 = s[in + 1];
    unsigned distance = 0, count = 0, bytes = 2;
    size_t* form = nullptr;
    if ((b1 & 7) != 7) {
      distance = b0 + 256u * (b1 >> 3);
      count = (b1 & 7) + 3;
      form = &info.shortMatches;
    } else if (!(b1 & 0x80)) {
      distance = b0;
      count = ((b1 >> 3) & 15) + 10;
      form = &info.nearMatches;
    } else {
      if (in + 3 > n) {
        info.wellFormed = false;
        break;
      }
      const uint8_t b2 = s[in + 2];
      distance = b0 + 256u * (b2 >> 3);
      const unsigned l = (b1 & 0x78) | (b2 & 7);
      bytes = 3;
      if (l < 127) {
        count = l + 10;
        form = &info.longMatches;
      } else {
        if (in + 4 > n) {
          info.wellFormed = false;
          break;
        }
        count = s[in + 3] + 137u;
        bytes = 4;
        form = &info.longestMatches;
      }
    }
    in += bytes;
    if (distance != 0) {
      out += count;
      ++*form;
      check();
      continue;
    }
    // A raw run copies byte for byte behind the reads: only the moment
    // after its code counts.
    check();
    const size_t raw = std::min<size_t>(count + 16, n - in);
    if (raw < count + 16) info.wellFormed = false;
    in += raw;
    out += raw;
    ++info.rawRuns;
    bit = 8;
  }
  info.decodedSize = out;
  const int64_t final = static_cast<int64_t>(out) - static_cast<int64_t>(n);
  info.inPlaceShortfall = worst > final ? static_cast<size_t>(worst - final) : 0;
  return info;
}

}  // namespace content
