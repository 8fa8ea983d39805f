// The module positions come from the archive directory at the end of
// lumenf.exe; damaged archives leave the fixed positions.
#include "setup/module_offsets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace setup {
namespace {

// Appends `v` low byte first, the byte order used for each number in the directory and trailer.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// An image of `imageSize` bytes, then the members, directory and trailer.
std::vector<uint8_t> makeArchive(size_t imageSize,
                                 const std::vector<std::pair<std::string, uint32_t>>& members) {
  // The filler differs from the member bytes below, so a position that lands in the image shows
  // up.
  std::vector<uint8_t> file(imageSize, 0xEE);
  std::vector<uint32_t> starts;
  for (const auto& [name, size] : members) {
    starts.push_back(uint32_t(file.size()));
    // Each member is filled with the first letter of its name, which lets a test check a position
    // by the byte found there.
    file.insert(file.end(), size, uint8_t(name[0]));
  }
  const uint32_t directory = uint32_t(file.size());
  for (size_t i = 0; i < members.size(); ++i) {
    char name[24] = {};
    std::memcpy(name, members[i].first.data(), std::min<size_t>(24, members[i].first.size()));
    file.insert(file.end(), name, name + 24);
    // The distance counts back from the start of the directory, so it does not depend on the image
    // size. With an image of 100 and members of 10, 10 and 9 bytes, the directory starts at 129
    // and the first distance is 29.
    put32(file, directory - starts[i]);
    put32(file, members[i].second);
  }
  put32(file, 0xDF73B489u);
  put32(file, uint32_t(members.size()));
  put32(file, uint32_t(members.size()));
  // The directory size includes the 16-byte trailer: three members give 3 * 32 + 16 = 112.
  put32(file, uint32_t(members.size()) * 32 + 16);
  return file;
}

ModuleOffsets offsetsOf(const std::vector<uint8_t>& file) {
  return findModuleOffsets(file.size(), [&](uint64_t at, uint32_t n, std::vector<uint8_t>& out) {
    // Comparing `n` with what is left after `at` avoids a sum that could wrap; the first test
    // keeps the subtraction from going below zero.
    if (at > file.size() || n > file.size() - at) return false;
    out.assign(file.begin() + long(at), file.begin() + long(at + n));
    return true;
  });
}

TEST(ModuleOffsets, FoundWhateverTheImageInFront) {
  for (size_t image : {0u, 57u, 1936u, 5000u}) {
    const auto file = makeArchive(image, {{"LOADER.EXE", 10},
                                          {"NDTIT2.MOD", 100},
                                          {"MAIN2.MOD", 200},
                                          {"SKMOTION.MOD", 300},
                                          {"LOGO2.PIX", 5}});
    const ModuleOffsets o = offsetsOf(file);
    EXPECT_EQ(o.intro, image + 10);
    EXPECT_EQ(o.main, image + 110);
    EXPECT_EQ(o.credits, image + 310);
    EXPECT_EQ(file[o.main], 'M');
    EXPECT_EQ(file[o.credits], 'S');
  }
}

TEST(ModuleOffsets, MissingModuleKeepsItsFixedPosition) {
  // The second entry starts at 2136, so a search that ignores case and lets the last match win
  // would fail here.
  const auto file = makeArchive(1936, {{"MAIN2.MOD", 200}, {"main2.mod", 7}});
  const ModuleOffsets o = offsetsOf(file);
  EXPECT_EQ(o.intro, 1879u);
  EXPECT_EQ(o.main, 1936u) << "the first entry of a name wins";
  EXPECT_EQ(o.credits, 431365u);
}

TEST(ModuleOffsets, DamagedArchivesGiveTheFixedPositions) {
  const ModuleOffsets fixed;
  const auto good = makeArchive(100, {{"NDTIT2.MOD", 10}, {"MAIN2.MOD", 10}, {"SKMOTION.MOD", 9}});
  // Without this check the comparisons below would also pass for a reader that finds nothing.
  EXPECT_NE(offsetsOf(good), fixed);
  auto bad = good;
  bad[bad.size() - 16] ^= 1;  // magic
  EXPECT_EQ(offsetsOf(bad), fixed);
  bad = good;
  // The low byte of the first count goes from 3 to 255, and 255 entries of 32 bytes exceed the
  // 241-byte file.
  bad[bad.size() - 12] = 0xFF;  // count beyond the file
  EXPECT_EQ(offsetsOf(bad), fixed);
  bad = good;
  bad[bad.size() - 1] = 0x7F;  // directory size beyond the file
  EXPECT_EQ(offsetsOf(bad), fixed);
  EXPECT_EQ(offsetsOf(std::vector<uint8_t>(16, 0)), fixed);
  EXPECT_EQ(offsetsOf({}), fixed);
  // A distance that points before the file start is ignored.
  bad = good;
  const size_t entry = bad.size() - 16 - 3 * 32;
  // This is the top byte of the first entry's distance. Only that module falls back; the next
  // entry still counts.
  bad[entry + 24 + 3] = 0xFF;
  EXPECT_EQ(offsetsOf(bad).intro, fixed.intro);
  EXPECT_EQ(offsetsOf(bad).main, 110u);

  // The fixed seed repeats the same damage on each run.
  std::mt19937 random(22);
  for (int i = 0; i < 2000; ++i) {
    auto noisy = good;
    for (int k = 0; k < 3; ++k) noisy[random() % noisy.size()] = uint8_t(random());
    offsetsOf(noisy);  // defined result, no out-of-range read
  }
}

}  // namespace
}  // namespace setup
