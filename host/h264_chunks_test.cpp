// Cutting the encoders' raw streams at their parameter sets and joining the
// chunks in the show's order: picture counts, start codes of both lengths,
// a start code across the reader's buffer, and parts that do not add up.
#include "host/h264_chunks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace host {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSps = 0x67, kPps = 0x68, kSei = 0x06, kIdr = 0x65, kP = 0x41;

// One NAL unit: a start code (4 or 3 bytes), the header and its payload.
Bytes nal(uint8_t header, Bytes payload = {0x80, 0x11}, bool longCode = true) {
  Bytes b = longCode ? Bytes{0, 0, 0, 1} : Bytes{0, 0, 1};
  b.push_back(header);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// A chunk as an encoder writes it: parameter sets, a keyframe, then
// `pictures - 1` predicted pictures; `tag` marks its payloads.
Bytes chunk(int pictures, uint8_t tag) {
  Bytes b = join({nal(kSps, {0x42, tag}), nal(kPps, {0xCE, tag}), nal(kIdr, {0x88, tag})});
  for (int i = 1; i < pictures; ++i) {
    Bytes p = nal(kP, {0x9A, tag}, false);
    b.insert(b.end(), p.begin(), p.end());
  }
  return b;
}

struct ScanCase {
  const char* what;
  Bytes stream;
  std::vector<uint32_t> frames;  // per chunk
};

TEST(H264Chunks, ChunksStartAtParameterSetsAndCountPictures) {
  const ScanCase cases[] = {
      {"nothing", {}, {}},
      {"two chunks with a message before the first keyframe",
       join({nal(kSps), nal(kPps), nal(kSei, {0x05, 0x10}), nal(kIdr), nal(kP), nal(kP), nal(kSps),
             nal(kPps), nal(kIdr), nal(kP, {0x80}, false)}),
       {3, 2}},
      // A picture in two slices: the second starts past macroblock 0.
      {"pictures of two slices",
       join({nal(kSps), nal(kPps), nal(kIdr, {0x88}), nal(kIdr, {0x4C}, false), nal(kP, {0x9A}),
             nal(kP, {0x21, 0x07}, false)}),
       {2}},
      // Emulation prevention keeps 00 00 01 out of a payload: 00 00 03 01
      // is payload.
      {"zero bytes inside payloads",
       join({nal(kSps, {0x42, 0, 0, 3, 1, 0, 0, 3, 0}), nal(kIdr, {0x88, 0, 0, 3, 1})}),
       {1}},
      // A zero byte left after a payload ends belongs to the next unit.
      {"a three-byte start code after a trailing zero",
       join({nal(kSps), nal(kIdr, {0x88, 0x01, 0x00}), nal(kSps, {0x42}, false), nal(kIdr)}),
       {1, 1}},
  };
  for (const ScanCase& c : cases) {
    std::vector<H264Chunk> chunks;
    std::string error;
    ASSERT_TRUE(scanH264Chunks(c.stream.data(), c.stream.size(), "s", chunks, error))
        << c.what << ": " << error;
    ASSERT_EQ(chunks.size(), c.frames.size()) << c.what;
    uint64_t at = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
      EXPECT_EQ(chunks[i].frames, c.frames[i]) << c.what << ", chunk " << i;
      EXPECT_EQ(chunks[i].offset, at) << c.what << ": chunks follow each other";
      // Every chunk begins with a start code and a sequence parameter set.
      const uint8_t* p = c.stream.data() + chunks[i].offset;
      const size_t code = p[2] == 1 ? 3 : 4;
      EXPECT_EQ(p[code] & 0x1F, 7) << c.what << ", chunk " << i;
      at += chunks[i].size;
    }
    EXPECT_EQ(at, c.stream.size()) << c.what << ": the chunks cover the stream";
  }
}

TEST(H264Chunks, APictureBeforeTheFirstParameterSetIsRefused) {
  Bytes s = join({nal(kIdr), nal(kSps), nal(kIdr)});
  std::vector<H264Chunk> chunks;
  std::string error;
  EXPECT_FALSE(scanH264Chunks(s.data(), s.size(), "lane.h264", chunks, error));
  EXPECT_NE(error.find("lane.h264"), std::string::npos) << error;
}

struct H264ChunkFiles : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lumenf-h264-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const Bytes& b) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return (dir / name).string();
  }
  Bytes read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
  }
};

TEST_F(H264ChunkFiles, AStartCodeAcrossTheReadersBufferIsFound) {
  // The reader takes 1 MiB at a time: the second chunk's start code
  // straddles the first buffer's end.
  Bytes s = join({nal(kSps), nal(kIdr)});
  s.resize((1u << 20) - 2, 0xFF);
  Bytes second = chunk(2, 7);
  s.insert(s.end(), second.begin(), second.end());
  std::vector<H264Chunk> chunks;
  std::string error;
  ASSERT_TRUE(readH264Chunks(write("big.h264", s), chunks, error)) << error;
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].offset, (1u << 20) - 2);
  EXPECT_EQ(chunks[0].frames, 1u);
  EXPECT_EQ(chunks[1].frames, 2u);
}

TEST_F(H264ChunkFiles, ChunksAreJoinedInTheOrderTheyWereSent) {
  std::string error;
  // Seven frames in chunks of three over two encoders: chunks 0 and 2 went
  // to the first, chunk 1 to the second; the last chunk is short.
  std::vector<std::string> two = {write("p0.h264", join({chunk(3, 0), chunk(1, 2)})),
                                  write("p1.h264", chunk(3, 1))};
  ASSERT_TRUE(interleaveH264Chunks(two, 7, 3, (dir / "all.h264").string(), error)) << error;
  EXPECT_EQ(read("all.h264"), join({chunk(3, 0), chunk(3, 1), chunk(1, 2)}));
  // Five frames over four encoders: the last two were sent nothing and
  // may have left no file.
  std::vector<std::string> four = {write("q0.h264", chunk(3, 0)), write("q1.h264", chunk(2, 1)),
                                   write("q2.h264", {}), (dir / "q3.h264").string()};
  ASSERT_TRUE(interleaveH264Chunks(four, 5, 3, (dir / "all.h264").string(), error)) << error;
  EXPECT_EQ(read("all.h264"), join({chunk(3, 0), chunk(2, 1)}));
}

TEST_F(H264ChunkFiles, PartsThatDoNotAddUpAreRefusedAndLeaveNothing) {
  struct Case {
    const char* what;
    Bytes first, second;
    const char* names;
  };
  const Case cases[] = {
      {"a chunk missing", join({chunk(3, 0), chunk(1, 2)}), {}, "p1.h264"},
      {"a chunk too many", join({chunk(3, 0), chunk(1, 2), chunk(1, 4)}), chunk(3, 1), "p0.h264"},
      {"a chunk with a frame missing", join({chunk(3, 0), chunk(1, 2)}), chunk(2, 1), "p1.h264"},
      {"a short chunk that is not the last", join({chunk(2, 0), chunk(2, 2)}), chunk(3, 1),
       "p0.h264"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> parts = {write("p0.h264", c.first), write("p1.h264", c.second)};
    std::string error;
    EXPECT_FALSE(interleaveH264Chunks(parts, 7, 3, (dir / "all.h264").string(), error)) << c.what;
    EXPECT_NE(error.find(c.names), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(fs::exists(dir / "all.h264")) << c.what;
  }
}

}  // namespace
}  // namespace host
