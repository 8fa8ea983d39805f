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
  std::string args, error;
  ASSERT_TRUE(prepareAutoplay(c.string(), args, error)) << error;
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
    std::string args, error;
    ASSERT_TRUE(prepareAutoplay(c.string(), args, error)) << error;
    EXPECT_EQ(read(c / name), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(c), fs::directory_iterator()), 1);
  }
}

TEST_F(AutoplayFolder, AFolderThatCannotBeMadeIsReported) {
  fs::create_directories(root);
  std::ofstream(root / "file") << "x";
  std::string args, error;
  EXPECT_FALSE(prepareAutoplay((root / "file" / "c").string(), args, error));
  EXPECT_NE(error.find((root / "file" / "c").string()), std::string::npos) << error;
}

}  // namespace
}  // namespace app
