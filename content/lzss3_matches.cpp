/*
 * Finds, for each position, the longest earlier copy of the bytes there and the longest one within
 * near distance. The data sits behind a prefix of spaces, so matches can reach into the decoder's
 * starting window. `head_` holds the newest position for each hash and `prev_` links it to older
 * ones. find() first inserts what precedes its position, then walks the chain, and only afterwards
 * inserts the position itself, so it cannot match itself.
 */
#include "content/lzss3_matches.h"

#include <algorithm>
#include <cstring>

#include "content/lzss3_format.h"

namespace content::lzss3 {
namespace {

constexpr unsigned kHashBits = 16;

// Length of the common run at a and b, at most `limit`; compares eight bytes
// at a time while it can.
unsigned commonLength(const uint8_t* a, const uint8_t* b, unsigned limit) {
  unsigned n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    // On a little-endian machine the lowest differing bit lies in the first differing byte: an XOR
    // of 0x50000 has 16 trailing zeros, so two more bytes match.
    if (x != y) return n + static_cast<unsigned>(__builtin_ctzll(x ^ y) / 8);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

MatchFinder::MatchFinder(const uint8_t* data, size_t size, int chainDepth)
    : head_(1u << kHashBits, -1), size_(size), chainDepth_(std::max(1, chainDepth)) {
  extended_.assign(kPrefill, ' ');
  extended_.insert(extended_.end(), data, data + size);
  // hashAt() also reads two bytes past its position, which reaches this padding at the data's end.
  extended_.resize(extended_.size() + 8, 0);  // room for the 8-byte compares
  prev_.assign(kPrefill + size, -1);
}

uint32_t MatchFinder::hashAt(size_t e) const {
  uint32_t v = extended_[e] | (extended_[e + 1] << 8) | (extended_[e + 2] << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

void MatchFinder::insertUpTo(size_t extended) {
  for (; inserted_ < extended; ++inserted_) {
    uint32_t h = hashAt(inserted_);
    prev_[inserted_] = head_[h];
    head_[h] = static_cast<int32_t>(inserted_);
  }
}

Match MatchFinder::find(size_t position) {
  const size_t q = position + kPrefill;
  insertUpTo(q);
  Match m;
  const unsigned limit = static_cast<unsigned>(std::min<size_t>(kMaxMatch, size_ - position));
  if (limit >= kMinMatch) {
    const uint8_t* here = &extended_[q];
    int depth = chainDepth_;
    for (int32_t c = head_[hashAt(q)]; c >= 0 && depth-- > 0; c = prev_[c]) {
      const size_t distance = q - static_cast<size_t>(c);
      // Chains run from newest to oldest, so every later candidate is farther still.
      if (distance > kMaxDistance) break;
      const uint8_t* there = &extended_[c];
      // Far candidates only matter when they beat the best length so far.
      if (distance > kNearDistance && m.length >= kMinMatch && there[m.length] != here[m.length]) {
        continue;
      }
      const unsigned n = commonLength(here, there, limit);
      if (n < kMinMatch) continue;
      // A strict comparison keeps the nearest of equally long matches.
      if (n > m.length) {
        m.length = static_cast<uint16_t>(n);
        m.distance = static_cast<uint16_t>(distance);
      }
      if (distance <= kNearDistance && n > m.nearLength) {
        m.nearLength = static_cast<uint16_t>(n);
        m.nearDistance = static_cast<uint16_t>(distance);
      }
      if (m.length == limit) break;
    }
  }
  insertUpTo(q + 1);
  return m;
}

std::vector<Match> findAllMatches(const uint8_t* data, size_t size, int chainDepth) {
  MatchFinder finder(data, size, chainDepth);
  std::vector<Match> all(size);
  for (size_t p = 0; p < size; ++p) all[p] = finder.find(p);
  return all;
}

}  // namespace content::lzss3
