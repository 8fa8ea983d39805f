/*
 * Tests the wildcard comparison, the trailer checks and the conversion of directory distances to
 * offsets. The first two run tables of cases, while the directory test lays out three entries by
 * hand. Trailers and entries are built byte by byte with put32, so the parser is checked against
 * the layout itself and not against the encoder.
 */
#include "formats/archive_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace formats {
namespace {

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

TEST(NameMatch, WildcardsAndCase) {
  struct Case {
    const char *a, *b;
    bool match;
  };
  const Case cases[] = {
      {"land.pal", "LAND.PAL", true},
      {"LOGO2.PIX", "logo2.pix", true},
      {"LOGO?.PIX", "LOGO2.PIX", true},
      {"LOGO2.PIX", "LOGO?.PIX", true},
      {"LOGO*", "LOGO1.PAL", true},
      {"LAND.PAL", "*", true},
      {"LOGO2.PIX", "LOGO1.PIX", false},
      {"LOGO", "LOGO2.PIX", false},
      {"LOGO2.PIX", "LOGO", false},
      {"LOGO2.PIX*", "LOGO2.PIX", true},
      {"", "", true},
      {"a", "", false},
      {"?", "", false},
      {"[", "{", false},  // only a-z fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameMatch(c.a, c.b), c.match) << c.a << " vs " << c.b;
    EXPECT_EQ(nameMatch(c.b, c.a), c.match) << "symmetric: " << c.b << " vs " << c.a;
  }
}

TEST(ArchiveTrailer, AcceptsOnlyConsistentTrailers) {
  struct Case {
    const char* what;
    uint32_t magic, count, tail;
    uint64_t fileSize;
    bool ok;
    uint32_t directoryStart;
  };
  // The 17-byte file is the smallest accepted. In the overflow case 0x08000000 * 32 + 16 would
  // wrap to 16 in 32 bits and agree with the stored size, so it is refused only because the sum is
  // made in 64 bits.
  const Case cases[] = {
      {"two entries", kArchiveMagic, 2, 80, 1000, true, 920},
      {"empty directory", kArchiveMagic, 0, 16, 17, true, 1},
      {"wrong magic", 0xDF73B488u, 2, 80, 1000, false, 0},
      {"size field disagrees", kArchiveMagic, 2, 81, 1000, false, 0},
      {"directory past the start of the file", kArchiveMagic, 40, 40 * 32 + 16, 1000, false, 0},
      {"count whose size overflows 32 bits", kArchiveMagic, 0x08000000u, 16, 1000, false, 0},
      {"file of 16 bytes", kArchiveMagic, 0, 16, 16, false, 0},
  };
  for (const Case& c : cases) {
    uint8_t t[16];
    put32(t, c.magic);
    put32(t + 4, c.count);
    put32(t + 8, c.count);
    put32(t + 12, c.tail);
    ArchiveTrailer out;
    EXPECT_EQ(parseArchiveTrailer(t, c.fileSize, out), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(out.count, c.count) << c.what;
      EXPECT_EQ(out.directoryStart, c.directoryStart) << c.what;
    }
  }
}

TEST(ArchiveDirectory, DistancesBecomeOffsetsAndBadOnesReadNothing) {
  // Zero filling supplies the NUL padding behind the shorter names copied in below.
  uint8_t dir[3 * 32] = {};
  std::memcpy(dir, "LOGO2.PIX", 9);
  put32(dir + 24, 500);
  put32(dir + 28, 64000);
  std::memcpy(dir + 32, "ABCDEFGHIJKLMNOPQRSTUVWX", 24);  // no NUL at all
  put32(dir + 32 + 24, 0);
  put32(dir + 32 + 28, 7);
  std::memcpy(dir + 64, "FAR.DAT", 7);
  put32(dir + 64 + 24, 1001);  // before the start of the file
  put32(dir + 64 + 28, 10);
  auto e = parseArchiveDirectory(dir, 3, 1000);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].name, "LOGO2.PIX");
  EXPECT_EQ(e[0].offset, 500u);
  EXPECT_EQ(e[0].size, 64000u);
  EXPECT_EQ(e[1].name, "ABCDEFGHIJKLMNOPQRSTUVWX");
  // Distance 0 puts the member at the directory's own start, the largest offset the parser yields.
  EXPECT_EQ(e[1].offset, 1000u);
  // Distance 1001 exceeds the start of 1000 by one, so the stored size of 10 is dropped.
  EXPECT_EQ(e[2].size, 0u);
}

}  // namespace
}  // namespace formats
