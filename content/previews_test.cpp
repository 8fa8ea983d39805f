/*
 * Fills a registry with uniform byte blocks of chosen names and sizes, writes the previews to a
 * temporary folder and checks which PNG files appear.
 */
#include "content/previews.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace content {
namespace {

namespace fs = std::filesystem;

TEST(Previews, EveryPictureOfAKnownShapeGetsAPng) {
  // The process id keeps test runs going on at once out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("lumenf-previews-" + std::to_string(getpid()));
  fs::remove_all(dir);
  Registry r;
  r.addMember("LOGO2.PIX", Bytes(64000, 3));
  r.addMember("LOGO1.PAL", Bytes(768, 20));
  r.addMember("FBACK.GI4", Bytes(64768, 1));     // palette first, then planes
  r.addMember("PRESEN00.PIX", Bytes(32000, 7));  // values 0…7, a grey ramp
  r.addMember("FOTO3.PIX", Bytes(46400, 2));     // no FOTO0.PAL: skipped
  r.addMember("WAVTEX.PIX", Bytes(64000, 2));    // no WAVTEX.PAL: skipped
  r.addMember("REMAP.DAT", Bytes(128000, 0));    // not a picture
  EXPECT_EQ(writePreviews(r, dir.string()), 3);
  for (const char* name : {"LOGO2.PIX.png", "FBACK.GI4.png", "PRESEN00.PIX.png"}) {
    std::ifstream in(dir / name, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    // A PNG starts with byte 0x89 and then the letters PNG; a missing file leaves zeros and fails
    // here.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
  }
  EXPECT_FALSE(fs::exists(dir / "FOTO3.PIX.png"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace content
