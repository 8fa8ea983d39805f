// --autoplay: the default configuration appears only where none exists,
// and the argument it gives makes the setup skip its screens.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace app {
namespace {

namespace fs = std::filesystem;

class AutoplayFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937_64 random(std::random_device{}());
    root = fs::temp_directory_path() / ("lumenf-autoplay-" + std::to_string(random()));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path root;
};

TEST_F(AutoplayFolder, WritesTheDefaultConfigurationIntoANewFolder) {
  const fs::path c = root / "deep" / "c";
  std::string args, error, notice;
  ASSERT_TRUE(prepareAutoplay(c.string(), args, error, notice)) << error;
  // Stereo SoundBlaster 16, 44000 Hz, port 220h, IRQ 7, DMA 1, viscosity 2.
  EXPECT_EQ(read(c / "LUMENF.CFG"),
            std::string("\x00\xE0\xAB\x20\x02\x07\x00\x01\x00\x02\x00", 11));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(c)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"LUMENF.CFG"});
  // The setup asks for help on "?" or any "h": the argument has neither.
  ASSERT_FALSE(args.empty());
  for (char ch : args) {
    EXPECT_NE(ch, '?');
    EXPECT_NE(std::toupper(uint8_t(ch)), 'H');
    EXPECT_NE(ch, ' ');
  }
}

TEST_F(AutoplayFolder, KeepsAnExistingConfigurationWhateverItsCase) {
  for (const char* name : {"LUMENF.CFG", "lumenf.cfg", "Lumenf.Cfg"}) {
    const fs::path c = root / name;
    fs::create_directories(c);
    std::ofstream(c / name, std::ios::binary) << "mine";
    std::string args, error, notice;
    ASSERT_TRUE(prepareAutoplay(c.string(), args, error, notice)) << error;
    EXPECT_EQ(read(c / name), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(c), fs::directory_iterator()), 1);
  }
}

TEST_F(AutoplayFolder, ARecordLeftInTheTemporaryFileIsKept) {
  // A run killed between removing the old record and the rename leaves the
  // new record only in the temporary file: it is the configuration.
  const fs::path c = root / "c";
  fs::create_directories(c);
  const std::string saved("\x03\xf0\x55\x40\x02\x05\x00\x03\x00\x00\x00", 11);
  std::ofstream(c / "LUMENFCF.TMP", std::ios::binary) << saved;
  std::string args, error, notice;
  ASSERT_TRUE(prepareAutoplay(c.string(), args, error, notice)) << error;
  EXPECT_EQ(read(c / "LUMENF.CFG"), saved);
  EXPECT_FALSE(fs::exists(c / "LUMENFCF.TMP"));
  EXPECT_EQ(notice, "");
}

TEST_F(AutoplayFolder, NeverWritesThroughAPlantedLink) {
  // A link named like the temporary file must not carry the record out of
  // the C: folder. The exact name blocks the write, and the run is refused
  // naming it; a link that differs in case is passed by.
  for (const char* name : {"LUMENFCF.TMP", "lumenfcf.tmp"}) {
    SCOPED_TRACE(name);
    const bool blocks = name[0] == 'L';
    const fs::path c = root / name / "c";
    const fs::path outside = root / name / "outside";
    fs::create_directories(c);
    std::ofstream(outside) << "precious";
    fs::create_symlink(outside, c / name);
    std::string args, error, notice;
    EXPECT_EQ(prepareAutoplay(c.string(), args, error, notice), !blocks) << error;
    EXPECT_EQ(read(outside), "precious");
    if (blocks) {
      EXPECT_NE(error.find((c / name).string() + ": not a regular file"), std::string::npos)
          << error;
      EXPECT_FALSE(fs::exists(c / "LUMENF.CFG"));
    } else {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c / "LUMENF.CFG")));
      EXPECT_EQ(read(c / "LUMENF.CFG").size(), 11u);
    }
  }
}

TEST_F(AutoplayFolder, ARecordThePlayerWouldRefuseIsReplacedAndSaidSo) {
  const fs::path c = root / "c";
  fs::create_directories(c);
  // Stereo SB16 at IRQ 99.
  std::ofstream(c / "LUMENF.CFG", std::ios::binary)
      << std::string("\x00\xE0\xAB\x20\x02\x63\x00\x01\x00\x02\x00", 11);
  std::string args, error, notice;
  ASSERT_TRUE(prepareAutoplay(c.string(), args, error, notice)) << error;
  EXPECT_EQ(read(c / "LUMENF.CFG"),
            std::string("\x00\xE0\xAB\x20\x02\x07\x00\x01\x00\x02\x00", 11));
  EXPECT_NE(notice.find("LUMENF.CFG"), std::string::npos) << notice;
  EXPECT_NE(notice.find("IRQ 99"), std::string::npos) << notice;
}

TEST_F(AutoplayFolder, AFolderThatCannotBeMadeIsReported) {
  fs::create_directories(root);
  std::ofstream(root / "file") << "x";
  std::string args, error, notice;
  EXPECT_FALSE(prepareAutoplay((root / "file" / "c").string(), args, error, notice));
  EXPECT_NE(error.find((root / "file" / "c").string()), std::string::npos) << error;
}

}  // namespace
}  // namespace app
