#include "content/archive_writer.h"

#include <gtest/gtest.h>

#include "formats/archive_format.h"
#include "formats/bytes.h"

namespace content {
namespace {

Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

// Out of table order on purpose, plus two names the table does not list.
Registry sampleRegistry() {
  Registry r;
  r.addMember("ORBLORD.PAL", pattern(768, 1));
  r.addMember("ZEBRA.DAT", pattern(10, 2));
  r.addMember("LOGO2.PIX", pattern(64000, 3));
  r.addMember("EXTRA.BIN", pattern(0, 4));
  r.addMember("NDTIT2.MOD", pattern(1234, 5));
  return r;
}

// The directory of a written archive, read back by the show's own parser.
std::vector<formats::ArchiveEntry> readBack(const Bytes& exe, uint32_t& directoryStart) {
  formats::ArchiveTrailer where;
  EXPECT_TRUE(formats::parseArchiveTrailer(&exe[exe.size() - formats::kArchiveTrailerSize],
                                           exe.size(), where));
  directoryStart = where.directoryStart;
  return formats::parseArchiveDirectory(&exe[where.directoryStart], where.count,
                                        where.directoryStart);
}

TEST(ArchiveWriter, LayoutFollowsTheTableThenSortedRest) {
  const Registry registry = sampleRegistry();
  EXPECT_EQ(archiveOrder(registry),
            (std::vector<std::string>{"NDTIT2.MOD", "LOGO2.PIX", "ORBLORD.PAL", "EXTRA.BIN",
                                      "ZEBRA.DAT"}));
  Bytes exe = writeArchive(registry);
  ASSERT_EQ(exe.size(), 1936u + 1234 + 64000 + 768 + 0 + 10 + 6 * 32 + 16);
  EXPECT_EQ(exe[0], 'M');
  EXPECT_EQ(exe[1], 'Z');
  // The MZ header declares exactly the launcher image: 3 full pages + 400 bytes.
  EXPECT_EQ(exe[2] | (exe[3] << 8), 400);
  EXPECT_EQ(exe[4] | (exe[5] << 8), 4);
  const size_t trailer = exe.size() - 16;
  EXPECT_EQ(formats::le32(&exe[trailer]), formats::kArchiveMagic);
  EXPECT_EQ(formats::le32(&exe[trailer + 4]), 6u);
  EXPECT_EQ(formats::le32(&exe[trailer + 8]), 6u);
  EXPECT_EQ(formats::le32(&exe[trailer + 12]), 6u * 32 + 16);
  // Names are NUL-padded to the whole field.
  const size_t directory = exe.size() - (6 * 32 + 16);
  for (size_t k = 10; k < 24; ++k) EXPECT_EQ(exe[directory + 32 + k], 0) << k;
  EXPECT_EQ(writeArchive(registry), exe) << "the same bytes on every build";
}

// What the generator writes is what the loader finds: LOADER.EXE first, in
// the launcher image, then every member right behind the image, back to
// back, with its own bytes.
TEST(ArchiveWriter, TheLoaderReadsBackEveryMemberWhereItWasWritten) {
  const Registry registry = sampleRegistry();
  const Bytes exe = writeArchive(registry);
  uint32_t directoryStart = 0;
  const std::vector<formats::ArchiveEntry> entries = readBack(exe, directoryStart);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].name, "LOADER.EXE");
  EXPECT_EQ(entries[0].offset, 57u);
  EXPECT_EQ(entries[0].size, 1879u);
  EXPECT_EQ(entries[0].offset + entries[0].size, kLauncherImageSize);
  uint32_t next = kLauncherImageSize;
  const std::vector<std::string> order = archiveOrder(registry);
  for (size_t i = 0; i < order.size(); ++i) {
    const formats::ArchiveEntry& e = entries[i + 1];
    EXPECT_EQ(e.name, order[i]);
    EXPECT_EQ(e.offset, next) << e.name;
    const Bytes& bytes = registry.member(order[i]);
    ASSERT_EQ(e.size, bytes.size()) << e.name;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), exe.begin() + e.offset)) << e.name;
    next += e.size;
  }
  EXPECT_EQ(next, directoryStart);
}

TEST(ArchiveWriter, TheShippedTableOfContentsHas65MembersLoaderFirst) {
  const std::vector<std::string>& toc = tableOfContents();
  ASSERT_EQ(toc.size(), 65u);
  EXPECT_EQ(toc.front(), "LOADER.EXE");
  EXPECT_EQ(toc[1], "NDTIT2.MOD");
  EXPECT_EQ(toc[36], "NAME0.PIX");
  EXPECT_EQ(toc.back(), "WAVTEX.PAL");
}

TEST(ArchiveWriter, NamesThatDoNotFitAnEntryAreRefused) {
  for (const char* bad : {"lower.pix", "A_NAME_OF_TWENTY_FOUR_CH", "", "LOADER.EXE"}) {
    Registry r;
    r.addMember(bad, Bytes(3));
    EXPECT_THROW(writeArchive(r), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace content
