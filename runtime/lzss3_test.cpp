#include "runtime/lzss3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runtime {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes decode(const Bytes& stream, size_t capacity = 4096) {
  Bytes out(capacity, 0xEE);
  std::vector<uint8_t> window(kLzss3Window);
  size_t n = lzss3DecodeBuffer(out.data(), capacity, stream.data(), stream.size(), window.data());
  out.resize(n);
  return out;
}

Bytes str(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Lzss3, TheFourStreamsOfTheFormat) {
  Bytes run19;
  for (int i = 0; i < 19; ++i) run19.push_back(uint8_t(0x80 + i));
  struct Case {
    const char* what;
    Bytes stream;
    Bytes expect;
  };
  // A match, short form, distance 0, t = 0: 19 raw bytes; then a new flag byte.
  Bytes rawStream = {0x00, 0x00, 0x00};
  for (uint8_t b : run19) rawStream.push_back(b);
  rawStream.push_back(0x01);
  rawStream.push_back('z');
  Bytes rawExpect = run19;
  rawExpect.push_back('z');
  const Case cases[] = {
      {"eight literals", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, str("abcdefgh")},
      {"three spaces from the initial window", {0x00, 0x20, 0x00}, str("   ")},
      // literal 'x', then short form distance 1, t = 6 (count 9)
      {"distance 1 repeats one byte", {0x01, 'x', 0x01, 0x06}, Bytes(10, 'x')},
      {"a raw run ends its group", rawStream, rawExpect},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.stream), c.expect) << c.what;
}

TEST(Lzss3, LongerFormsAndWindowWrap) {
  // "abc" then near form: distance 3, count ((b1>>3)&15)+10 with b1 = 0x17 -> 12.
  Bytes near = {0x07, 'a', 'b', 'c', 0x03, 0x17};
  EXPECT_EQ(decode(near), str("abcabcabcabcabc"));
  // long form: distance 1 (b0 = 1, b2 >> 3 = 0), L = (b1 & 0x78) | (b2 & 7).
  // b1 = 0x8F | 0x28 -> L high = 0x28, b2 = 0x03 -> L = 0x2B = 43, count 53.
  Bytes longForm = {0x01, 'q', 0x01, 0xAF, 0x03};
  EXPECT_EQ(decode(longForm), Bytes(54, 'q'));
  // longest form: L = 127 (b1 = 0xFF, b2 & 7 = 7), count b3 + 137 = 392.
  Bytes longest = {0x01, 'w', 0x01, 0xFF, 0x07, 0xFF};
  EXPECT_EQ(decode(longest), Bytes(393, 'w'));
  // A distance that reaches behind the start position reads the window's
  // initial spaces: distance 7800 + 2 after two literals is 0x1E7A.
  Bytes behind = {0x03, 'a', 'b', 0x7A, uint8_t((0x1E << 3) | 0)};
  EXPECT_EQ(decode(behind), str("ab   "));
}

TEST(Lzss3, TruncationAndCapacityEndTheOutputEarly) {
  struct Case {
    const char* what;
    Bytes stream;
    size_t capacity;
    size_t expect;
  };
  const Case cases[] = {
      {"flag byte only", {0xFF}, 100, 0},
      {"match code cut after b0", {0x00, 0x20}, 100, 0},
      {"long code cut after b1", {0x00, 0x01, 0x8F}, 100, 0},
      {"longest code cut before b3", {0x00, 0x01, 0xFF, 0x07}, 100, 0},
      {"raw run cut short", {0x00, 0x00, 0x00, 1, 2, 3}, 100, 3},
      {"capacity stops a match", {0x01, 'x', 0x01, 0x06}, 4, 4},
      {"capacity zero", {0xFF, 'a'}, 0, 0},
      {"empty stream", {}, 100, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.stream, c.capacity).size(), c.expect) << c.what;
  }
}

TEST(Lzss3, DecodesInPlaceFromTheEndOfItsBuffer) {
  // Long runs of a repeated pattern interleaved with raw runs and literals,
  // as the landscape's maps pack; packed bytes at the very end of the buffer.
  Bytes stream, expect;
  auto rawRun = [&](uint8_t base) {
    stream.insert(stream.end(), {0x00, 0x00});  // short form, distance 0: 19 raw bytes
    for (int i = 0; i < 19; ++i) {
      stream.push_back(uint8_t(base + i));
      expect.push_back(uint8_t(base + i));
    }
  };
  stream.push_back(0x00);
  rawRun(0);
  for (int block = 1; block <= 200; ++block) {
    stream.push_back(0x00);                              // a match, then a raw run
    stream.insert(stream.end(), {19, 0xFF, 0x07, 200});  // longest: distance 19, count 337
    for (int i = 0; i < 337; ++i) expect.push_back(expect[expect.size() - 19]);
    rawRun(uint8_t(block * 7));
  }
  // The stream ends on a match, so the output never overtakes the input.
  stream.insert(stream.end(), {0x00, 19, 0x06});  // short: distance 19, count 9
  for (int i = 0; i < 9; ++i) expect.push_back(expect[expect.size() - 19]);
  EXPECT_EQ(decode(stream, expect.size()), expect) << "out of place";
  Bytes buffer(expect.size(), 0);
  ASSERT_LT(stream.size(), buffer.size());
  std::copy(stream.begin(), stream.end(), buffer.end() - stream.size());
  std::vector<uint8_t> window(kLzss3Window);
  size_t n =
      lzss3DecodeBuffer(buffer.data(), buffer.size(), buffer.data() + buffer.size() - stream.size(),
                        stream.size(), window.data());
  EXPECT_EQ(n, expect.size());
  EXPECT_EQ(buffer, expect);
}

}  // namespace
}  // namespace runtime
