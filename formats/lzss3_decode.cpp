#include "formats/lzss3_decode.h"

#include <cstring>

namespace formats {

namespace {
constexpr uint32_t kWindowMask = kLzss3Window - 1;
}

size_t lzss3DecodeBuffer(uint8_t* dest, size_t capacity, const uint8_t* source, size_t sourceLength,
                         uint8_t* window) {
  // Byte by byte, front to back, reading each input byte before the output
  // byte that may overwrite it: decoding in place stays safe while the
  // output position has not overtaken the input position.
  std::memset(window, 0x20, kLzss3Start);
  uint32_t r = kLzss3Start;
  size_t in = 0, out = 0;
  unsigned flags = 0;
  int flagsLeft = 0;
  auto put = [&](uint8_t byte) {
    dest[out++] = byte;
    window[r] = byte;
    r = (r + 1) & kWindowMask;
  };
  while (out < capacity) {
    if (flagsLeft == 0) {
      if (in >= sourceLength) break;
      flags = source[in++];
      flagsLeft = 8;
    }
    bool literal = (flags & 1) != 0;
    flags >>= 1;
    --flagsLeft;
    if (literal) {
      if (in >= sourceLength) break;
      put(source[in++]);
      continue;
    }
    if (sourceLength - in < 2) break;
    uint32_t b0 = source[in], b1 = source[in + 1];
    in += 2;
    uint32_t distance, count;
    uint32_t t = b1 & 7;
    if (t != 7) {
      distance = b0 + 256 * (b1 >> 3);
      count = t + 3;
    } else if ((b1 & 0x80) == 0) {
      distance = b0;
      count = ((b1 >> 3) & 15) + 10;
    } else {
      if (in >= sourceLength) break;
      uint32_t b2 = source[in++];
      distance = b0 + 256 * (b2 >> 3);
      uint32_t l = (b1 & 0x78) | (b2 & 7);
      if (l < 127) {
        count = l + 10;
      } else {
        if (in >= sourceLength) break;
        count = uint32_t(source[in++]) + 137;
      }
    }
    if (distance != 0) {
      for (uint32_t i = 0; i < count && out < capacity; ++i) {
        put(window[(r - distance) & kWindowMask]);
      }
    } else {
      for (uint32_t i = 0; i < count + 16 && out < capacity && in < sourceLength; ++i) {
        put(source[in++]);
      }
      flagsLeft = 0;  // a raw run ends its group
    }
  }
  return out;
}

}  // namespace formats
