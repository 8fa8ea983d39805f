#include "content/lzss3_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "content/landscape.h"
#include "content/landscape_data_testing.h"
#include "content/lzss3_data_testing.h"
#include "content/registry.h"
#include "formats/lzss3_decode.h"

namespace content {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// Text-like data: words from a small vocabulary, so matches of every length
// and distance turn up, with incompressible stretches between.
Bytes mixed(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  const char* words[] = {
      "lumen",          "flare", " ",      "dots",  "shatter", "voxel landscape ",
      "chrome plasma ", "\n",    "rubber", "morph "};
  Bytes b;
  while (b.size() < n) {
    unsigned pick = rng() % 14;
    if (pick < 10) {
      for (const char* c = words[pick]; *c; ++c) b.push_back(static_cast<uint8_t>(*c));
    } else if (pick == 10) {
      for (int k = 0; k < 300; ++k) b.push_back(static_cast<uint8_t>(rng()));
    } else if (pick == 11) {
      b.insert(b.end(), 150 + rng() % 300, static_cast<uint8_t>(rng()));
    } else {
      size_t back = 1 + rng() % std::min<size_t>(b.size() + 1, 8000);
      size_t len = 10 + rng() % 200;
      for (size_t k = 0; k < len && back <= b.size(); ++k) b.push_back(b[b.size() - back]);
    }
  }
  b.resize(n);
  // End on something that packs, as real members do.
  b.insert(b.end(), 64, 0);
  return b;
}

// The show's decoder, unpacking in place: the packed bytes at the very end
// of a buffer of the decoded size.
Bytes runtimeDecodeInPlace(const Bytes& packed, size_t size) {
  Bytes buffer(size);
  std::vector<uint8_t> window(formats::kLzss3Window);
  if (packed.size() > size) return {};
  uint8_t* source = buffer.data() + size - packed.size();
  std::copy(packed.begin(), packed.end(), source);
  buffer.resize(
      formats::lzss3DecodeBuffer(buffer.data(), size, source, packed.size(), window.data()));
  return buffer;
}

struct RoundTrip {
  const char* name;
  Bytes data;
  bool inPlace;
};

class Lzss3RoundTrip : public ::testing::TestWithParam<int> {};

std::vector<RoundTrip> cases() {
  return {
      {"empty", {}, false},
      {"one byte", {42}, false},
      {"random", randomBytes(100000, 1), false},
      {"zeros", Bytes(300000, 0), true},
      {"spaces (the initial window)", Bytes(5000, ' '), true},
      {"short period",
       [] {
         Bytes b(70000);
         for (size_t i = 0; i < b.size(); ++i) b[i] = "abc"[i % 3];
         return b;
       }(),
       true},
      {"mixed", mixed(200000, 7), true},
      {"height map", lzss3test::mapLike(256, 3, false), true},
      {"colour map", lzss3test::mapLike(256, 4, true), true},
  };
}

TEST(Lzss3Encoder, RoundTripsExactly) {
  for (const RoundTrip& c : cases()) {
    Lzss3Options options;
    options.inPlace = c.inPlace;
    const Bytes packed = lzss3Encode(c.data, options);
    EXPECT_EQ(lzss3test::decode(packed, c.data.size()), c.data) << c.name;
    if (c.inPlace) {
      EXPECT_EQ(runtimeDecodeInPlace(packed, c.data.size()), c.data) << c.name;
    }
    const Lzss3StreamInfo info = lzss3Inspect(packed);
    EXPECT_TRUE(info.wellFormed) << c.name;
    EXPECT_EQ(info.decodedSize, c.data.size()) << c.name;
    if (c.inPlace) {
      EXPECT_EQ(info.inPlaceShortfall, 0u) << c.name;
    }
  }
}

TEST(Lzss3Encoder, RandomDataCostsLittleMoreThanItsSize) {
  const Bytes data = randomBytes(100000, 9);
  Lzss3Options options;
  options.inPlace = false;
  const Bytes packed = lzss3Encode(data, options);
  // Raw runs of 408 bytes cost 4 code bytes and a flag byte.
  EXPECT_LT(packed.size(), data.size() + data.size() / 64);
  EXPECT_GT(lzss3Inspect(packed).rawRuns, 200u);
}

TEST(Lzss3Encoder, UsesEveryFormAndRawRuns) {
  const Bytes packed = lzss3Encode(mixed(200000, 11));
  const Lzss3StreamInfo info = lzss3Inspect(packed);
  EXPECT_GT(info.literals, 0u);
  EXPECT_GT(info.shortMatches, 0u);
  EXPECT_GT(info.nearMatches, 0u);
  EXPECT_GT(info.longMatches, 0u);
  EXPECT_GT(info.longestMatches, 0u);
  EXPECT_GT(info.rawRuns, 0u);
}

TEST(Lzss3Encoder, PacksAtLeastAsTightlyAsGreedy) {
  for (const Bytes& data :
       {lzss3test::mapLike(512, 5, false), lzss3test::mapLike(512, 6, true), mixed(150000, 3)}) {
    const size_t optimal = lzss3Encode(data).size();
    const Bytes greedy = lzss3EncodeGreedy(data);
    EXPECT_EQ(lzss3test::decode(greedy, data.size()), data);
    EXPECT_LE(optimal, greedy.size());
  }
}

// The members the build ships for the landscape: the generator's own maps,
// packed with its own options, beat the greedy packer and unpack in place.
TEST(Lzss3Encoder, TheLandscapeMembersBeatGreedyAndUnpackInPlace) {
  const Registry& registry = landscapetest::landscapeMembers();
  const LandscapeData& d = landscapetest::landscapeData();
  struct Case {
    const char* member;
    const Bytes* map;
  };
  for (const Case& c : {Case{"LANDGND.LZ3", &d.heights}, Case{"LANDTOP.LZ3", &d.colours}}) {
    ASSERT_TRUE(registry.has(c.member)) << c.member;
    const Bytes& packed = registry.member(c.member);
    EXPECT_LE(packed.size(), lzss3EncodeGreedy(*c.map).size()) << c.member;
    EXPECT_EQ(lzss3Inspect(packed).inPlaceShortfall, 0u) << c.member;
    EXPECT_EQ(runtimeDecodeInPlace(packed, c.map->size()), *c.map) << c.member;
  }
}

// The landscape loads each packed map at the end of its 1 MiB buffer and
// unpacks it there.
TEST(Lzss3Encoder, UnpacksInPlaceAtTheEndOfItsBuffer) {
  for (bool colour : {false, true}) {
    const Bytes map = lzss3test::mapLike(1024, colour ? 21 : 20, colour);
    ASSERT_EQ(map.size(), 1u << 20);
    const Bytes packed = lzss3Encode(map);
    Bytes buffer(map.size());
    std::copy(packed.begin(), packed.end(), buffer.end() - static_cast<long>(packed.size()));
    const long written = lzss3test::decodeInBuffer(buffer.data(), buffer.size(),
                                                   buffer.size() - packed.size(), packed.size());
    ASSERT_EQ(written, static_cast<long>(map.size())) << "a write overtook the unread input";
    EXPECT_EQ(buffer, map);
    EXPECT_EQ(runtimeDecodeInPlace(packed, map.size()), map) << "the show's decoder";
  }
}

// The optimal parse alone may end on items that cost more than they unpack
// to (here a literal that opens a group): in place, the output would then
// overwrite the flag byte before it is read. The in-place rule routes around.
TEST(Lzss3Encoder, InPlaceRuleChangesTheParseWhereItMustOnly) {
  std::mt19937 rng(31);
  Bytes data(3000, 0);
  for (int i = 0; i < 200; ++i) data.push_back(static_cast<uint8_t>("abcdefgh"[rng() % 8]));
  const int tail = 5 + static_cast<int>(rng() % 40);
  for (int i = 0; i < tail; ++i) data.push_back(static_cast<uint8_t>("ab"[rng() % 2]));
  Lzss3Options loose;
  loose.inPlace = false;
  const Bytes free = lzss3Encode(data, loose);
  ASSERT_GT(lzss3Inspect(free).inPlaceShortfall, 0u);
  const Bytes packed = lzss3Encode(data);
  EXPECT_EQ(lzss3Inspect(packed).inPlaceShortfall, 0u);
  EXPECT_LE(packed.size(), free.size() + 2);
  Bytes buffer(data.size());
  std::copy(packed.begin(), packed.end(), buffer.end() - static_cast<long>(packed.size()));
  EXPECT_EQ(lzss3test::decodeInBuffer(buffer.data(), buffer.size(), buffer.size() - packed.size(),
                                      packed.size()),
            static_cast<long>(data.size()));
  EXPECT_EQ(buffer, data);
  EXPECT_EQ(runtimeDecodeInPlace(packed, data.size()), data);
  // The reference decoder does see the overtaking of the unconstrained stream.
  Bytes loose_buffer(data.size());
  std::copy(free.begin(), free.end(), loose_buffer.end() - static_cast<long>(free.size()));
  EXPECT_EQ(lzss3test::decodeInBuffer(loose_buffer.data(), loose_buffer.size(),
                                      loose_buffer.size() - free.size(), free.size()),
            -1);
}

// A stretch of noise after packed data, then data that packs again.
TEST(Lzss3Encoder, InPlaceHoldsAcrossNoise) {
  Bytes data(50000, 7);
  Bytes noise = randomBytes(3000, 5);
  data.insert(data.end(), noise.begin(), noise.end());
  data.insert(data.end(), 300, 1);
  const Bytes packed = lzss3Encode(data);
  EXPECT_EQ(lzss3Inspect(packed).inPlaceShortfall, 0u);
  Bytes buffer(data.size());
  std::copy(packed.begin(), packed.end(), buffer.end() - static_cast<long>(packed.size()));
  EXPECT_EQ(lzss3test::decodeInBuffer(buffer.data(), buffer.size(), buffer.size() - packed.size(),
                                      packed.size()),
            static_cast<long>(data.size()));
  EXPECT_EQ(buffer, data);
}

// A last byte seen nowhere before can only be a literal; it is safe when its
// flag byte was read with the group's earlier items.
TEST(Lzss3Encoder, ALastLiteralInAnOpenGroupIsAccepted) {
  Bytes data(1000, 0);
  data.push_back(0x5A);
  const Bytes packed = lzss3Encode(data);
  EXPECT_EQ(lzss3Inspect(packed).inPlaceShortfall, 0u);
  EXPECT_EQ(runtimeDecodeInPlace(packed, data.size()), data);
}

TEST(Lzss3Encoder, DataEndingInNoiseCannotUnpackInPlace) {
  Bytes data(10000, 0);
  Bytes noise = randomBytes(500, 8);
  data.insert(data.end(), noise.begin(), noise.end());
  try {
    lzss3Encode(data);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("in place"), std::string::npos) << e.what();
  }
}

// Streams written by hand from the format's description.
TEST(Lzss3Inspect, ReadsTheFormsOfHandWrittenStreams) {
  struct Case {
    const char* what;
    Bytes stream;
    size_t decoded;
  };
  const std::vector<Case> cases = {
      {"eight literals", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 8},
      {"short copy of spaces", {0x00, 0x20, 0x00}, 3},
      {"near 10..25", {0x00, 0x01, 0x07 | (15 << 3)}, 25},
      {"long", {0x00, 0x01, 0x80 | 0x78 | 7, 0x06}, 136},
      {"longest", {0x00, 0x01, 0xFF, 0x07, 0xFF}, 392},
      {"raw run of 19",
       [] {
         Bytes b = {0x00, 0x00, 0x00};
         b.insert(b.end(), 19, 'r');
         return b;
       }(),
       19},
  };
  for (const Case& c : cases) {
    const Lzss3StreamInfo info = lzss3Inspect(c.stream);
    EXPECT_TRUE(info.wellFormed) << c.what;
    EXPECT_EQ(info.decodedSize, c.decoded) << c.what;
    EXPECT_EQ(lzss3test::decode(c.stream, 1000).size(), c.decoded) << c.what;
  }
  EXPECT_FALSE(lzss3Inspect({0x00, 0x20}).wellFormed);
}

}  // namespace
}  // namespace content
