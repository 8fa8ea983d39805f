/*
 * Builds archives with the content writer, damages chosen bytes, and runs the command on them
 * through archiveCommand, judging exit status, output and extracted files. The fixture gives each
 * test its own folder and a small registry; write puts bytes on disk and run keeps the output of
 * the latest command. The damage tests rely on the layout at the file's end: 32-byte entries
 * followed by a 16-byte trailer. The last test runs on a built game instead and is skipped when
 * there is none.
 */
#include "app/archive_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "content/archive_writer.h"
#include "formats/archive_format.h"

namespace app {
namespace {

using content::archiveOrder;
using content::Bytes;
using content::kLauncherImageSize;
using content::kLoaderName;
using content::kLoaderOffset;
using content::kLoaderSize;
using content::Registry;
using content::writeArchive;

namespace fs = std::filesystem;

// Stores the low byte first, so 0x00100000 becomes 00 00 10 00. The caller must leave four bytes
// from `at` onward.
void putU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Byte i is seed + 7i modulo 256, so seed 2 starts 2, 9, 16. Members with different seeds start
// differently, which exposes contents taken from a wrong place.
Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

class ArchiveFiles : public ::testing::Test {
 protected:
  // The process id and test name keep tests that run side by side out of each other's folders, and
  // the removal clears what a killed run may have left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lumenf-archive-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Out of table order on purpose, plus two names the table does not list.
    registry_.addMember("ORBLORD.PAL", pattern(768, 1));
    registry_.addMember("ZEBRA.DAT", pattern(10, 2));
    registry_.addMember("LOGO2.PIX", pattern(64000, 3));
    // A member of no bytes: it shares its offset with whatever follows and must still be listed,
    // verified and extracted.
    registry_.addMember("EXTRA.BIN", pattern(0, 4));
    registry_.addMember("NDTIT2.MOD", pattern(1234, 5));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary and closes before the path is returned, so a command can read the
  // file at once. Writing again under the same name replaces the earlier file.
  std::string write(const Bytes& bytes, const std::string& name = "lumenf.exe") {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }

  // Takes the arguments by value because archiveCommand wants char* pointers; they point into
  // these strings, which live until the call returns. Both streams are emptied first, so a test
  // sees the output of its last run only.
  int run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return archiveCommand(static_cast<int>(argv.size()), argv.data(), out_, err_);
  }

  fs::path dir_;
  Registry registry_;
  std::ostringstream out_, err_;
};

TEST_F(ArchiveFiles, ListExtractVerifyReadBackWhatWasWritten) {
  Bytes exe = writeArchive(registry_);
  std::string file = write(exe);
  ASSERT_EQ(run({"archive", "verify", file}), 0) << err_.str();
  // Five members come from SetUp and the sixth is LOADER.EXE, which the writer adds.
  EXPECT_NE(out_.str().find("ok, 6 members"), std::string::npos);

  ASSERT_EQ(run({"archive", "list", file}), 0) << err_.str();
  std::istringstream lines(out_.str());
  std::string name;
  // 1936 is where the first appended member starts. LOADER.EXE is read separately and does not
  // advance `expected`, because it lies in front of that point.
  uint64_t offset = 0, size = 0, expected = 1936;
  ASSERT_TRUE(lines >> name >> offset >> size);
  EXPECT_EQ(name, "LOADER.EXE");
  EXPECT_EQ(offset, kLoaderOffset);
  EXPECT_EQ(size, kLoaderSize);
  for (const std::string& want : archiveOrder(registry_)) {
    ASSERT_TRUE(lines >> name >> offset >> size);
    EXPECT_EQ(name, want);
    EXPECT_EQ(offset, expected);
    EXPECT_EQ(size, registry_.member(want).size());
    // Looks into the file itself at the listed offset, so a listing that is consistent but points
    // at the wrong bytes fails.
    EXPECT_TRUE(std::equal(exe.begin() + offset, exe.begin() + offset + size,
                           registry_.member(want).begin()));
    expected += size;
  }

  fs::path one = dir_ / "one";
  // Asks in lower case and expects the file under its stored upper-case name, with nothing else in
  // the folder.
  ASSERT_EQ(run({"archive", "extract", file, "logo2.pix", one.string()}), 0) << err_.str();
  EXPECT_EQ(fs::file_size(one / "LOGO2.PIX"), 64000u);
  EXPECT_EQ(std::distance(fs::directory_iterator(one), fs::directory_iterator()), 1);

  fs::path all = dir_ / "all";
  ASSERT_EQ(run({"archive", "extract", file, "--all", all.string()}), 0) << err_.str();
  for (const auto& [n, bytes] : registry_.members()) {
    std::ifstream in(all / n, std::ios::binary);
    Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, bytes) << n;
  }
  EXPECT_EQ(run({"archive", "extract", file, "NOPE.PIX", all.string()}), 1);
  EXPECT_NE(err_.str().find("NOPE.PIX"), std::string::npos);
}

// Puts 777 bytes in front of a finished archive. Entries hold distances back from the directory,
// so they stay correct without being rewritten and the listed offsets move along: the first
// appended member goes from 1936 to 2713.
TEST_F(ArchiveFiles, ArchivesBehindAnyImageLengthVerify) {
  Bytes exe = writeArchive(registry_);
  Bytes longer(777 + exe.size(), 0x90);
  std::copy(exe.begin(), exe.end(), longer.begin() + 777);
  EXPECT_EQ(run({"archive", "verify", write(longer)}), 0) << err_.str();
  EXPECT_EQ(run({"archive", "list", write(longer)}), 0);
  EXPECT_NE(out_.str().find(std::to_string(1936 + 777)), std::string::npos);
}

// Each damage gives exit 1 and a message naming the file and the fault.
TEST_F(ArchiveFiles, DamagedFilesGiveAClearMessage) {
  const Bytes good = writeArchive(registry_);
  const size_t trailer = good.size() - 16;
  // Six entries and the trailer take 6 * 32 + 16 = 208 bytes at the end of the file.
  const size_t directory = good.size() - (6 * 32 + 16);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message;
  };
  // Within an entry the name comes first, the distance is at byte 24 and the size at byte 28. So
  // directory + 32 + 28 is the second entry's size, and directory + 64 is the third entry's name.
  const std::vector<Case> cases = {
      {"wrong magic", [&](Bytes& b) { b[trailer] ^= 1; }, "magic"},
      {"too short", [&](Bytes& b) { b.resize(9); }, "too short"},
      {"directory past the file",
       [&](Bytes& b) {
         // The tail is set to match the count, 0x00100000 * 32 + 16 = 33554448 bytes, so that the
         // size comparison passes and the check against the file's length is the one that answers.
         putU32(b, trailer + 4, 0x00100000);
         putU32(b, trailer + 8, 0x00100000);
         putU32(b, trailer + 12, 0x00100000u * 32 + 16);
       },
       "before the file"},
      {"count overflows",
       [&](Bytes& b) {
         // 0x08000000 entries · 32 + 16 wraps to 16 in 32 bits.
         putU32(b, trailer + 4, 0x08000000);
         putU32(b, trailer + 12, 16);
       },
       "does not match"},
      {"member past the end", [&](Bytes& b) { putU32(b, directory + 32 + 28, 0x7FFFFFFF); },
       "runs past the directory"},
      {"member before the file", [&](Bytes& b) { putU32(b, directory + 24, 0xFFFFFFF0); },
       "before the file"},
      {"name with a path", [&](Bytes& b) { std::memcpy(&b[directory + 64], "../EVIL", 8); },
       "not a plain file name"},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    std::string file = write(bad, "damaged.exe");
    // verify does not look at the characters of a name, so the path case has to go through
    // extract.
    const char* command = std::string(c.what) == "name with a path" ? "extract" : "verify";
    int status = std::string(command) == "extract"
                     ? run({"archive", "extract", file, "--all", (dir_ / "x").string()})
                     : run({"archive", "verify", file});
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_NE(err_.str().find(file), std::string::npos) << c.what << ": " << err_.str();
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << c.what << ": " << err_.str();
    if (std::string(command) == "verify") {
      // These faults are found while the archive is opened, so list must refuse them as well.
      EXPECT_EQ(run({"archive", "list", file}), 1) << c.what;
    }
  }
  // Joined to the folder x, "../EVIL" would land directly in dir_.
  EXPECT_FALSE(fs::exists(dir_ / "EVIL"));
  EXPECT_FALSE(fs::exists(dir_ / "x" / ".." / "EVIL"));
}

// Any damage to the trailer or the directory gives a verdict, never a crash
// or a read outside the file.
TEST_F(ArchiveFiles, RandomDamageToTheTailAlwaysGetsAVerdict) {
  const Bytes good = writeArchive(registry_);
  const size_t tail = 6 * 32 + 16;
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(77);
  for (int round = 0; round < 300; ++round) {
    Bytes bad = good;
    // The bound is drawn again on each pass, so a round writes between one and six bytes, and two
    // of them may hit the same place.
    for (int k = 0; k < 1 + static_cast<int>(rng() % 6); ++k) {
      bad[bad.size() - 1 - rng() % tail] = static_cast<uint8_t>(rng());
    }
    // About one round in four also loses up to 63 bytes at the end, so the trailer is looked for
    // in the wrong place.
    if (rng() % 4 == 0) bad.resize(bad.size() - rng() % 64);
    const std::string file = write(bad, "random.exe");
    const int verify = run({"archive", "verify", file});
    EXPECT_TRUE(verify == 0 || verify == 1) << round;
    if (verify == 1) {
      EXPECT_NE(err_.str().find(file), std::string::npos) << err_.str();
    }
    // Runs whatever verify said, because extract checks less and may go on where verify stopped.
    const int extract = run({"archive", "extract", file, "--all", (dir_ / "r").string()});
    EXPECT_TRUE(extract == 0 || extract == 1) << round;
  }
  // All rounds extract into the same folder. A folder or link in it would mean that a damaged name
  // had been taken as more than a file name.
  for (const auto& entry : fs::directory_iterator(dir_ / "r")) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
  }
}

TEST_F(ArchiveFiles, DuplicateNamesAndMissingFilesFailVerify) {
  Bytes exe = writeArchive(registry_);
  const size_t directory = exe.size() - (6 * 32 + 16);
  // Renames the third entry to the second one's name in lower case, ten letters and the ending
  // zero. Its place and size stay valid, so the failure comes from the name alone and shows that
  // case is ignored.
  std::memcpy(&exe[directory + 64], "ndtit2.mod", 11);
  std::string file = write(exe);
  EXPECT_EQ(run({"archive", "verify", file}), 1);
  EXPECT_NE(err_.str().find("appears twice"), std::string::npos) << err_.str();
  EXPECT_EQ(run({"archive", "verify", (dir_ / "absent.exe").string()}), 1);
  EXPECT_NE(err_.str().find("cannot be opened"), std::string::npos);
}

// LOADER.EXE lies inside the launcher image; a member that reaches into
// the next one is damage that only verify looks for.
TEST_F(ArchiveFiles, OverlappingMembersFailVerify) {
  Bytes exe = writeArchive(registry_);
  std::string file = write(exe);
  ASSERT_EQ(run({"archive", "verify", file}), 0) << err_.str();
  const size_t directory = exe.size() - (6 * 32 + 16);
  // The first entry's size grows by one byte. LOADER.EXE normally ends at 1936, exactly where
  // NDTIT2.MOD starts; now it ends at 1937 and the two share a byte.
  putU32(exe, directory + 28, kLoaderSize + 1);
  file = write(exe, "overlap.exe");
  EXPECT_EQ(run({"archive", "verify", file}), 1);
  EXPECT_NE(err_.str().find("\"LOADER.EXE\" and \"NDTIT2.MOD\" overlap at offset 1936"),
            std::string::npos)
      << err_.str();
  EXPECT_EQ(run({"archive", "list", file}), 0) << "list still shows the damaged directory";
}

// Covers no command, a missing file, an unknown command, one argument too few and one too many.
// The named files need not exist, since the arguments are counted first.
TEST_F(ArchiveFiles, BadArgumentsPrintUsage) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"archive"},
                                               {"archive", "list"},
                                               {"archive", "frob", "x"},
                                               {"archive", "extract", "f", "NAME"},
                                               {"archive", "verify", "a", "b"}}) {
    EXPECT_EQ(run(args), 2);
    EXPECT_NE(err_.str().find("usage"), std::string::npos);
  }
}

// The game folder the build wrote passes the same check people run.
TEST_F(ArchiveFiles, BuiltGameVerifies) {
  // Tests run in the build folder; the game folder is beside them.
  const char* env = std::getenv("LUMENF_BUILD_DIR");
  const fs::path exe = fs::path(env ? env : fs::current_path().string()) / "game" / "lumenf.exe";
  // A missing build is no failure of the command, so the test is skipped.
  if (!fs::exists(exe)) GTEST_SKIP() << "no game folder built at " << exe;
  EXPECT_EQ(run({"archive", "verify", exe.string()}), 0) << err_.str();
  EXPECT_EQ(run({"archive", "list", exe.string()}), 0) << err_.str();
  for (const char* picture : {"LOGO2.PIX", "LOGO1.PIX", "LOGO1.PAL", "24000.PIX", "ORBLORD.PIX"}) {
    EXPECT_NE(out_.str().find(picture), std::string::npos) << picture;
  }
  // The listing: LOADER.EXE inside the launcher image, then the three
  // modules right behind the image, every member back to back after the one
  // before, in the table's order.
  std::istringstream lines(out_.str());
  std::string name;
  uint64_t offset = 0, size = 0, next = kLauncherImageSize;
  ASSERT_TRUE(lines >> name >> offset >> size);
  EXPECT_EQ(name, kLoaderName);
  EXPECT_EQ(offset, kLoaderOffset);
  // The loader must end exactly where the image does, which is also where `next` expects the first
  // appended member.
  EXPECT_EQ(offset + size, kLauncherImageSize);
  // Collects the names with empty contents, just to ask archiveOrder for the order they should
  // have.
  Registry listed;
  std::vector<std::string> names;
  while (lines >> name >> offset >> size) {
    EXPECT_EQ(offset, next) << name;
    next = offset + size;
    names.push_back(name);
    listed.addMember(name, Bytes());
  }
  // Must stop the test if it fails, because the next check takes names.begin() + 3.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"NDTIT2.MOD", "MAIN2.MOD", "SKMOTION.MOD"}));
  EXPECT_EQ(names, archiveOrder(listed));
  // Accounts for the file to its last byte: the end of the last member, one directory entry per
  // name plus one for LOADER.EXE, which was read before the loop, and the trailer.
  EXPECT_EQ(next + (names.size() + 1) * formats::kArchiveEntrySize + formats::kArchiveTrailerSize,
            fs::file_size(exe));
}

}  // namespace
}  // namespace app
