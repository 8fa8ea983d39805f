// The LZSS3 packer: an optimal parse over hash-chain matches, using the four
// match forms and raw runs, whose output the show's decoder can unpack in
// place (packed bytes at the very end of a buffer of the decoded size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace content {

struct Lzss3Options {
  // Keep every suffix of the stream no longer than what it decodes to, so
  // the decoder's writes never overtake its reads when it unpacks in place.
  bool inPlace = true;
  // Candidates looked at per position; more packs a little tighter.
  int chainDepth = 96;
};

// Packs `size` bytes. Throws std::runtime_error when inPlace is asked for
// and the data's last bytes do not pack at all (no stream of them can be
// unpacked in place); the message says how much room would be missing.
std::vector<uint8_t> lzss3Encode(const uint8_t* data, size_t size,
                                 const Lzss3Options& options = {});
std::vector<uint8_t> lzss3Encode(const std::vector<uint8_t>& data,
                                 const Lzss3Options& options = {});

// A plain greedy packer with the same window and forms (the longest match
// at each position, else a literal): the yardstick the optimal parse must
// beat.
std::vector<uint8_t> lzss3EncodeGreedy(const std::vector<uint8_t>& data);

// What a stream holds, walked without decoding it.
struct Lzss3StreamInfo {
  bool wellFormed = true;  // false: the stream ends inside an item
  size_t decodedSize = 0;
  size_t literals = 0, shortMatches = 0, nearMatches = 0, longMatches = 0, longestMatches = 0;
  size_t rawRuns = 0;
  // Bytes the output would have to start in front of the packed bytes for an
  // in-place unpack (0: the packed bytes may end exactly where the output does).
  size_t inPlaceShortfall = 0;
};
Lzss3StreamInfo lzss3Inspect(const std::vector<uint8_t>& stream);

}  // namespace content
