// The video from several encoders side by side: every frame, in the order
// the machine showed it, whatever lane encoded it; and the same pictures as
// from one encoder.
#include "host/video_encoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/child_process.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct VideoLanes : ::testing::Test {
  fs::path dir;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 400, 0);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768, 0);

  void SetUp() override {
    if (findOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg not installed";
    dir = fs::temp_directory_path() /
          ("lumenf-videolanes-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Colour n is a grey of level 2n (6-bit), so a frame of colour n
    // decodes to a luma that grows with n.
    for (int n = 0; n < 32; ++n) dac[3 * n] = dac[3 * n + 1] = dac[3 * n + 2] = uint8_t(2 * n);
  }
  void TearDown() override { fs::remove_all(dir); }

  // `shown[i]`: the colour of frame i; a frame whose colour is the one
  // before is handed over as a repeat.
  void encode(const std::string& file, int encoders, int chunkFrames,
              const std::vector<int>& shown) {
    VideoEncoder video;
    std::string error;
    ASSERT_TRUE(video.start(file, 64, 48, error, encoders, chunkFrames)) << error;
    for (size_t i = 0; i < shown.size(); ++i) {
      std::fill(pixels.begin(), pixels.end(), uint8_t(shown[i]));
      pc::FrameInfo info;
      info.number = i;
      info.time = pc::Time(i + 1) * 14'268'000;
      info.program = "testpic.exe";
      info.width = 320;
      info.height = 400;
      info.pixels = pixels.data();
      info.dac = dac.data();
      info.repeat = i > 0 && shown[i] == shown[i - 1];
      video.frame(info);
    }
    ASSERT_TRUE(video.finish("", false, 0, error)) << error;
  }

  // The mean luma of every decoded frame, in order.
  std::vector<int> decode(const std::string& file) {
    fs::path raw = dir / "decoded.gray";
    ChildProcess ffmpeg;
    std::string error;
    std::vector<std::string> args = {
        findOnPath("ffmpeg"),  "-hide_banner", "-loglevel", "error", "-nostdin", "-y",       "-i",
        "file:" + file,        "-vf",          "scale=1:1", "-f",    "rawvideo", "-pix_fmt", "gray",
        "file:" + raw.string()};
    EXPECT_TRUE(startChild(args, false, ffmpeg, error)) << error;
    EXPECT_TRUE(waitChild(ffmpeg, error)) << error;
    std::ifstream in(raw, std::ios::binary);
    std::vector<int> luma;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
      luma.push_back(int(uint8_t(*it)));
    return luma;
  }
};

TEST_F(VideoLanes, EveryFrameComesBackInOrder) {
  // 23 frames in chunks of 4 over three encoders (each gets two chunks,
  // the first one a short last chunk), with held frames inside a chunk and
  // across a chunk's end.
  std::vector<int> shown;
  for (int n = 0; n < 23; ++n) shown.push_back(n == 5 || n == 6 ? 4 : n == 12 ? 11 : n);
  struct Case {
    const char* file;
    int encoders;
  };
  for (const Case& c : {Case{"lanes.mp4", 3}, Case{"lanes.mkv", 3}, Case{"one.mp4", 1}}) {
    const std::string file = (dir / c.file).string();
    encode(file, c.encoders, 4, shown);
    if (HasFatalFailure()) return;
    std::vector<int> luma = decode(file);
    ASSERT_EQ(luma.size(), shown.size()) << c.file;
    for (size_t i = 1; i < shown.size(); ++i) {
      if (shown[i] == shown[i - 1]) {
        EXPECT_NEAR(luma[i], luma[i - 1], 1) << c.file << ": frame " << i << " is held";
      } else {
        EXPECT_GT(luma[i], luma[i - 1]) << c.file << ": frame " << i << " follows " << i - 1;
      }
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().find(std::string(c.file) + "."), std::string::npos)
          << "temporary files are removed: " << entry.path();
    }
  }
}

TEST(VideoEncoderSettings, EncoderCountsFromTheEnvironment) {
  struct Case {
    const char* value;
    bool ok;
    int encoders;
  };
  const Case cases[] = {{"", true, 0},    {"1", true, 1},   {"16", true, 16}, {"0", false, 0},
                        {"17", false, 0}, {"4x", false, 0}, {"-2", false, 0}, {"all", false, 0}};
  const char* old = std::getenv("LUMENF_VIDEO_ENCODERS");
  const std::string saved = old ? old : "";
  for (const Case& c : cases) {
    ::setenv("LUMENF_VIDEO_ENCODERS", c.value, 1);
    int encoders = -1;
    std::string error;
    EXPECT_EQ(VideoEncoder::encodersFromEnvironment(encoders, error), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(encoders, c.encoders) << c.value;
    } else {
      EXPECT_NE(error.find("LUMENF_VIDEO_ENCODERS"), std::string::npos) << error;
    }
  }
  if (old) {
    ::setenv("LUMENF_VIDEO_ENCODERS", saved.c_str(), 1);
  } else {
    ::unsetenv("LUMENF_VIDEO_ENCODERS");
  }
}

}  // namespace
}  // namespace host
