// Optimal parse: a backward pass finds, for every position, the cheapest
// encoding of the rest of the data (bits: 1 flag bit per item, the code and
// the literal or raw bytes). For in-place unpacking every position where an
// item ends must have a rest that packs to no more than it unpacks to; the
// pass simply forbids the positions where that fails, so the parse routes
// matches over them. Its cost model is conservative by one byte (the last
// group's flag byte may be paid for fewer than eight items; a raw run is
// charged the seven flag bits it may waste), so the bytes written meet the
// condition exactly; lzss3Inspect checks that on the result.
#include "content/lzss3_encoder.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "content/lzss3_format.h"
#include "content/lzss3_matches.h"

namespace content {
namespace {

using namespace lzss3;

constexpr uint64_t kInfinite = std::numeric_limits<uint64_t>::max() / 4;

enum class Kind : uint8_t { kLiteral, kMatch, kRaw };

struct Step {
  Kind kind = Kind::kLiteral;
  uint16_t length = 1;
  uint16_t distance = 0;
};

uint64_t rawBits(unsigned n) { return 1 + 8 * codeBytes(0, n - 16) + 8ull * n + 7; }

// The cheapest path; false when in-place is asked for and no path exists.
bool parse(size_t size, const std::vector<Match>& matches, bool inPlace, std::vector<Step>& steps) {
  std::vector<uint64_t> cost(size + 1, kInfinite);
  steps.assign(size, Step{});
  cost[size] = 0;
  // Where the next match of at least three bytes starts: raw runs end there.
  std::vector<uint32_t> nextMatch(size + 1, static_cast<uint32_t>(size));
  for (size_t i = size; i-- > 0;) {
    nextMatch[i] = matches[i].length >= kMinMatch ? static_cast<uint32_t>(i) : nextMatch[i + 1];
  }
  for (size_t i = size; i-- > 0;) {
    uint64_t best = cost[i + 1] == kInfinite ? kInfinite : 9 + cost[i + 1];
    Step step;
    const Match& m = matches[i];
    for (unsigned l = kMinMatch; l <= m.length; ++l) {
      if (cost[i + l] == kInfinite) continue;
      const bool near = l <= m.nearLength;
      const unsigned distance = (l >= 10 && l <= 25 && near) ? m.nearDistance : m.distance;
      const uint64_t c = 1 + 8 * codeBytes(distance, l) + cost[i + l];
      if (c < best) {
        best = c;
        step = {Kind::kMatch, static_cast<uint16_t>(l), static_cast<uint16_t>(distance)};
      }
    }
    const size_t left = size - i;
    if (left >= kMinRaw) {
      const unsigned longest = static_cast<unsigned>(std::min<size_t>(kMaxRaw, left));
      const unsigned toMatch = nextMatch[i] - static_cast<uint32_t>(i);
      for (unsigned n : {longest, toMatch, kMinRaw}) {
        if (n < kMinRaw || n > longest || cost[i + n] == kInfinite) continue;
        const uint64_t c = rawBits(n) + cost[i + n];
        if (c < best) {
          best = c;
          step = {Kind::kRaw, static_cast<uint16_t>(n), 0};
        }
      }
    }
    if (inPlace && best != kInfinite && best + 8 > 8ull * left) best = kInfinite;
    cost[i] = best;
    steps[i] = step;
  }
  return size == 0 || cost[0] != kInfinite;
}

std::vector<uint8_t> emit(const uint8_t* data, size_t size, const std::vector<Step>& steps) {
  Writer w;
  for (size_t i = 0; i < size;) {
    const Step& s = steps[i];
    switch (s.kind) {
      case Kind::kLiteral:
        w.literal(data[i]);
        break;
      case Kind::kMatch:
        w.match(s.distance, s.length);
        break;
      case Kind::kRaw:
        w.raw(data + i, s.length);
        break;
    }
    i += s.length;
  }
  return w.take();
}

}  // namespace

std::vector<uint8_t> lzss3Encode(const uint8_t* data, size_t size, const Lzss3Options& options) {
  const std::vector<Match> matches = findAllMatches(data, size, options.chainDepth);
  std::vector<Step> steps;
  if (!parse(size, matches, options.inPlace, steps)) {
    // The cost model is a byte cautious; the free parse may still be safe.
    parse(size, matches, false, steps);
    std::vector<uint8_t> free = emit(data, size, steps);
    const Lzss3StreamInfo info = lzss3Inspect(free);
    if (info.inPlaceShortfall == 0) return free;
    throw std::runtime_error(
        "LZSS3: the last bytes of the data do not pack, so it cannot be unpacked in place (the "
        "output would need " +
        std::to_string(info.inPlaceShortfall) + " more bytes of room)");
  }
  std::vector<uint8_t> out = emit(data, size, steps);
  if (options.inPlace && lzss3Inspect(out).inPlaceShortfall != 0) {
    throw std::logic_error("LZSS3: the packed stream would overtake itself in place");
  }
  return out;
}

std::vector<uint8_t> lzss3Encode(const std::vector<uint8_t>& data, const Lzss3Options& options) {
  return lzss3Encode(data.data(), data.size(), options);
}

std::vector<uint8_t> lzss3EncodeGreedy(const std::vector<uint8_t>& data) {
  MatchFinder finder(data.data(), data.size(), 96);
  Writer w;
  for (size_t i = 0; i < data.size();) {
    const Match m = finder.find(i);
    if (m.length < kMinMatch) {
      w.literal(data[i]);
      ++i;
      continue;
    }
    const bool near = m.length >= 10 && m.length <= 25 && m.nearLength >= m.length;
    w.match(near ? m.nearDistance : m.distance, m.length);
    // The positions the match covers still go into the chains.
    for (size_t k = 1; k < m.length; ++k) finder.find(i + k);
    i += m.length;
  }
  return w.take();
}

}  // namespace content
