// The LZSS3 stream's items as the packers write them: groups of a flag byte
// (bits from the least significant up, 1 = literal) and up to eight items;
// match codes of 2, 3 or 4 bytes; distance 0 announces count + 16 raw bytes
// and ends the group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/lzss3_decode.h"

namespace content::lzss3 {

inline constexpr unsigned kWindow = formats::kLzss3Window;
inline constexpr unsigned kPrefill = formats::kLzss3Start;  // window bytes that start as spaces
inline constexpr unsigned kMaxDistance = kWindow - 1;
inline constexpr unsigned kMinMatch = 3;
inline constexpr unsigned kMaxMatch = 392;
inline constexpr unsigned kNearDistance = 255;
inline constexpr unsigned kMinRaw = 19;
inline constexpr unsigned kMaxRaw = 408;

// Bytes of the code for a copy of `count` bytes from `distance` back (also
// distance 0, a raw run of count + 16 bytes).
inline unsigned codeBytes(unsigned distance, unsigned count) {
  if (count <= 9) return 2;
  if (count <= 25 && distance <= kNearDistance) return 2;
  return count <= 136 ? 3 : 4;
}

class Writer {
 public:
  void literal(uint8_t byte) {
    item(true);
    out_.push_back(byte);
  }

  // count 3 … 392, distance 0 … 8191; the shortest form that holds them.
  void match(unsigned distance, unsigned count) {
    item(false);
    const uint8_t low = static_cast<uint8_t>(distance & 0xFF);
    const uint8_t high = static_cast<uint8_t>((distance >> 8) << 3);
    if (count <= 9) {
      out_.insert(out_.end(), {low, static_cast<uint8_t>(high | (count - 3))});
    } else if (count <= 25 && distance <= kNearDistance) {
      out_.insert(out_.end(), {low, static_cast<uint8_t>(7 | ((count - 10) << 3))});
    } else if (count <= 136) {
      const unsigned l = count - 10;
      out_.insert(out_.end(), {low, static_cast<uint8_t>(0x87 | (l & 0x78)),
                               static_cast<uint8_t>(high | (l & 7))});
    } else {
      out_.insert(out_.end(),
                  {low, 0xFF, static_cast<uint8_t>(high | 7), static_cast<uint8_t>(count - 137)});
    }
  }

  // n = 19 … 408 bytes stored as they are; the decoder then drops the rest of
  // the group's flags.
  void raw(const uint8_t* bytes, unsigned n) {
    match(0, n - 16);
    out_.insert(out_.end(), bytes, bytes + n);
    bit_ = 8;
  }

  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  void item(bool literal) {
    if (bit_ == 8) {
      flagAt_ = out_.size();
      out_.push_back(0);
      bit_ = 0;
    }
    if (literal) out_[flagAt_] |= static_cast<uint8_t>(1u << bit_);
    ++bit_;
  }

  std::vector<uint8_t> out_;
  size_t flagAt_ = 0;
  unsigned bit_ = 8;
};

}  // namespace content::lzss3
