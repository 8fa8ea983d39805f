/*
 * Runs Archive against files placed in a virtual machine's game and user folders. HandArchive
 * builds the archive bytes, MachineFixture stores them, and ArchiveReader supplies the Memory and
 * Files that Archive works through. The tests cover where members are found, which source wins for
 * a name, how damaged archives fail, and plain reading and writing. Each case gets its own
 * machine, so files and open handles do not carry over.
 */
#include "runtime/archive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/machine_fixture_testing.h"

namespace runtime {
namespace {

using testing::HandArchive;
using testing::MachineFixture;
using testing::pattern;

// Members are built in declaration order and archive takes references to the other two, so it
// stays last. The transfer buffer is taken before a test opens anything, since file data bound for
// high memory passes through it.
struct ArchiveReader {
  explicit ArchiveReader(pc::Machine& m)
      : memory(m.pmode().lowRegion(), m.pmode().highRegion()),
        files(m, memory),
        archive(m, memory, files) {
    files.takeTransferBuffer();
  }
  Memory memory;
  Files files;
  Archive archive;
};

TEST(Archive, FindsMembersWhateverImageLiesInFront) {
  const auto logo = pattern(64000, 3), pal = pattern(768, 9);
  // Covers an archive with nothing in front, odd offsets, and an offset beyond 65535 that needs
  // more than 16 bits.
  for (size_t image : {size_t(0), size_t(1), size_t(1936), size_t(70001)}) {
    MachineFixture f;
    f.putGameFile("lumenf.exe",
                  HandArchive::build(image, {{"LOGO2.PIX", logo}, {"LAND.PAL", pal}}));
    ArchiveReader r(*f.machine);
    ASSERT_EQ(r.archive.openArchive("lumenf.exe"), 1) << image;
    ASSERT_EQ(r.archive.entries().size(), 2u);
    EXPECT_EQ(r.archive.entries()[0].offset, image);
    EXPECT_EQ(r.archive.entries()[1].offset, image + 64000);
    // Into high memory (through the transfer buffer) and into low memory.
    uint32_t high = r.memory.allocHigh(64000), low = r.memory.allocLow(768);
    EXPECT_EQ(r.archive.loadFile("logo2.pix", high, 64000), 64000u);
    EXPECT_EQ(0, std::memcmp(f.machine->ram(high, 64000), logo.data(), 64000)) << image;
    EXPECT_EQ(r.archive.loadFile("land.pal", low, 768), 768u);
    EXPECT_EQ(0, std::memcmp(f.machine->ram(low, 768), pal.data(), 768));
    // The in-memory directory holds absolute offsets.
    EXPECT_EQ(f.machine->read32(r.archive.directoryAddress() + 32 + 24), image + 64000);
  }
}

TEST(Archive, LooseFilesFirstButNotEmptyOnes) {
  MachineFixture f;
  const auto member = pattern(100, 1), loose = pattern(60, 50);
  f.putGameFile(
      "lumenf.exe",
      HandArchive::build(10, {{"LOGO2.PIX", member}, {"LOGO1.PAL", member}, {"ONLY.DAT", loose}}));
  f.putUserFile("LOGO2.PIX", loose);
  f.putGameFile("LOGO1.PAL", {});
  ArchiveReader r(*f.machine);
  ASSERT_EQ(r.archive.openArchive("lumenf.exe"), 1);
  std::vector<uint8_t> buf(100, 0xEE);
  EXPECT_EQ(r.archive.loadFile("LOGO2.PIX", buf.data(), 100), 60u);
  EXPECT_TRUE(std::equal(loose.begin(), loose.end(), buf.begin()));
  // The short loose file is not topped up from the 100-byte member.
  EXPECT_EQ(buf[60], 0xEE);
  EXPECT_EQ(r.archive.loadFile("logo1.pal", buf.data(), 100), 100u);  // empty file: the member
  EXPECT_EQ(buf, member);
  // maxBytes bounds the read; a missing name writes nothing.
  std::vector<uint8_t> small(10, 0xAA);
  EXPECT_EQ(r.archive.loadFile("logo1.pal", small.data(), 4), 4u);
  EXPECT_EQ(small[4], 0xAA);
  std::vector<uint8_t> untouched(10, 0x55);
  EXPECT_EQ(r.archive.loadFile("NOPE.DAT", untouched.data(), 10), 0u);
  EXPECT_EQ(untouched, std::vector<uint8_t>(10, 0x55));
  // openMember: a loose file's own handle, else the archive's at the member.
  struct OpenCase {
    const char* name;
    uint8_t first;
  };
  // ONLY.DAT exists only as a member, but its content is the loose pattern too. Both rows
  // therefore expect loose[0], the first from the user's file and the second from the archive.
  for (OpenCase c : {OpenCase{"logo2.pix", loose[0]}, OpenCase{"only.dat", loose[0]}}) {
    int h = r.archive.openMember(c.name);
    ASSERT_NE(h, 0) << c.name;
    uint8_t first[3] = {};
    EXPECT_EQ(r.files.read(h, first, 3), 3u) << c.name;
    EXPECT_EQ(first[0], c.first) << c.name;
    r.archive.closeMember(h);
  }
  EXPECT_EQ(r.archive.openMember("NOPE.DAT"), 0);
}

TEST(Archive, DamagedArchivesGiveNoMembersOrShortReads) {
  const auto member = pattern(500, 4);
  auto good = HandArchive::build(100, {{"A.DAT", member}});
  auto set32 = [](std::vector<uint8_t> f, size_t fromEnd, uint32_t v) {
    // A fromEnd of 16 is the magic, 12 the count and 4 the size field; 20 and 24 reach the last
    // entry's size and distance. f is a copy, so good stays intact for the next case.
    HandArchive::put32(f.data() + f.size() - fromEnd, v);
    return f;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int opened;
    uint32_t loaded;  // bytes loadFile("A.DAT") gives
  };
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  auto pastEnd = set32(good, 16 + 4, 100000);  // member size far past the end
  // The intact file has 648 bytes with the member at 100, so a member size past the end yields
  // 548. A count of 0x08000001 times 32 would wrap to 32 in 32 bits and agree with the size field
  // of 48; the 64-bit product exposes it.
  const Case cases[] = {
      {"intact", good, 1, 500},
      {"wrong magic", set32(good, 16, 0x12345678), 0, 0},
      {"directory past the start of the file", set32(set32(good, 12, 1000), 4, 1000 * 32 + 16), 0,
       0},
      {"count whose size overflows", set32(set32(good, 12, 0x08000001u), 4, 48), 0, 0},
      {"size field disagrees with count", set32(good, 4, 47), 0, 0},
      {"cut by one byte", truncated, 0, 0},
      {"member past the end", pastEnd, 1, 500 + 32 + 16},
      {"distance before the file", set32(good, 16 + 8, 0xFFFFFF00u), 1, 0},
      {"tiny file", {1, 2, 3}, 0, 0},
  };
  for (const Case& c : cases) {
    MachineFixture f;
    f.putGameFile("lumenf.exe", c.file);
    ArchiveReader r(*f.machine);
    EXPECT_EQ(r.archive.openArchive("lumenf.exe"), c.opened) << c.what;
    std::vector<uint8_t> buf(200000, 0);
    EXPECT_EQ(r.archive.loadFile("A.DAT", buf.data(), uint32_t(buf.size())), c.loaded) << c.what;
  }
}

TEST(Archive, MissingArchiveSaysSoAndLooseFilesStillLoad) {
  MachineFixture f;
  f.putGameFile("LOGO1.PAL", pattern(768, 2));
  ArchiveReader r(*f.machine);
  EXPECT_EQ(r.archive.openArchive("lumenf.exe"), 0);
  EXPECT_NE(f.textScreen().find("No hay fichero"), std::string::npos);
  std::vector<uint8_t> buf(768);
  // With no archive open find has no entries to search, but load returns the loose file before it
  // needs them.
  EXPECT_EQ(r.archive.loadFile("logo1.pal", buf.data(), 768), 768u);
}

TEST(Archive, WholeFilesWriteToTheUserFolderAndReadBack) {
  MachineFixture f;
  ArchiveReader r(*f.machine);
  const auto data = pattern(40000, 8);  // more than one transfer-buffer load
  uint32_t high = r.memory.allocHigh(40000);
  std::memcpy(f.machine->ram(high, 40000), data.data(), 40000);
  EXPECT_EQ(r.archive.writeWholeFile("FOTOS.XPL", high, 40000), 40000u);
  uint32_t back = r.memory.allocLow(40000);
  // The request may exceed the 40000-byte block only because the file ends at 40000, which is also
  // the count expected back.
  EXPECT_EQ(r.archive.readWholeFile("fotos.xpl", back, 50000), 40000u);
  EXPECT_EQ(0, std::memcmp(f.machine->ram(back, 40000), data.data(), 40000));
  EXPECT_EQ(r.archive.readWholeFile("NONE.DAT", back, 10), 0u);
}

}  // namespace
}  // namespace runtime
