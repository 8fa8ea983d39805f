/*
 * Runs DosFiles against host folders for the game, the user and C:, checking both what its calls
 * return and which bytes end up on the host. Files are planted and inspected through TempFolders,
 * so the expected contents don't depend on the code under test. Results follow one convention:
 * zero or more is success, a negative number is a negated DOS error code. Tests that go through
 * readAll and writeNew get their handle closed again before the next step.
 */
#include "pc/dos/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "pc/dos/dos.h"
#include "pc/dos/temp_folders_testing.h"

namespace pc {
namespace {

using testing::TempFolders;

// GoogleTest builds a new fixture for each test, so handles left open by one test don't count
// against the next.
class DosFilesTest : public ::testing::Test {
 protected:
  DosFilesTest() : files(dirs.folders()) {
    TempFolders::put(game(), "LUMENF.NFO", "notes from the game folder");
    TempFolders::put(game(), "lumenf.exe", "EXE+ARCHIVE");
  }
  const std::string& game() const { return dirs.folders().game; }
  const std::string& user() const { return dirs.folders().user; }
  const std::string& driveC() const { return dirs.folders().driveC; }

  // Failures come back in the text itself, so one EXPECT_EQ covers both outcomes: an open that
  // returns -2 gives "<error 2>". At most 4096 bytes are read, and a failed read gives an empty
  // string.
  std::string readAll(const std::string& name, int owner = 1) {
    int h = files.open(name, "rb", owner);
    if (h < 0) return "<error " + std::to_string(-h) + ">";
    std::string out(4096, '\0');
    int32_t got = files.read(h, out.data(), uint32_t(out.size()));
    files.close(h);
    out.resize(got < 0 ? 0 : size_t(got));
    return out;
  }
  // ASSERT needs a function returning void and leaves only this helper; the calling test carries
  // on after a failure here.
  void writeNew(const std::string& name, const std::string& bytes) {
    int h = files.create(name, 1);
    ASSERT_GE(h, DosFiles::kFirstHandle) << name;
    ASSERT_EQ(files.write(h, bytes.data(), uint32_t(bytes.size())), int32_t(bytes.size()));
    files.close(h);
  }

  // Must stay declared before files: members are built in this order, and files takes its folders
  // from dirs.
  TempFolders dirs;
  DosFiles files;
};

TEST_F(DosFilesTest, ReadsMatchHostNamesIgnoringCaseAndPreferTheUserFolder) {
  EXPECT_EQ(readAll("lumenf.nfo"), "notes from the game folder");
  EXPECT_EQ(readAll("LUMENF.EXE"), "EXE+ARCHIVE");
  TempFolders::put(user(), "Lumenf.Nfo", "the user's notes");
  EXPECT_EQ(readAll("LUMENF.NFO"), "the user's notes");
  // The path carries the host's own spelling, not the one asked for.
  EXPECT_EQ(files.hostPathForRead("lumenf.nfo"), user() + "/Lumenf.Nfo");
  // C: is its own folder: the current directory's files are not there.
  EXPECT_EQ(readAll("C:\\LUMENF.NFO"), "<error 2>");
  EXPECT_EQ(files.hostPathForRead("C:\\LUMENF.NFO"), "");
}

TEST_F(DosFilesTest, CreatedFilesLandInTheirFolderUpperCased) {
  writeNew("c:\\lumenf.cfg", "config");
  writeNew("C:/LUMENF.MXO", "options");
  writeNew("fotos.xpl", "portraits");
  EXPECT_EQ(TempFolders::get(driveC(), "LUMENF.CFG"), "config");
  EXPECT_EQ(TempFolders::get(driveC(), "LUMENF.MXO"), "options");
  EXPECT_EQ(TempFolders::get(user(), "FOTOS.XPL"), "portraits");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(game()) / "FOTOS.XPL"));
  EXPECT_EQ(readAll("FOTOS.XPL"), "portraits");
  // Recreating an existing file in another case truncates the same host file.
  writeNew("C:\\Lumenf.Cfg", "new");
  // Without truncation the old tail would remain and this would read "newfig".
  EXPECT_EQ(TempFolders::get(driveC(), "LUMENF.CFG"), "new");
  // LUMENF.CFG and LUMENF.MXO; a separate file for the other spelling would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(driveC()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST_F(DosFilesTest, NothingIsEverWrittenIntoTheGameFolder) {
  auto before = TempFolders::snapshot(game());
  // Every way of writing a bare name that the game folder has.
  for (const char* mode : {"r+b", "a", "a+", "wb", "w+"}) {
    SCOPED_TRACE(mode);
    // The user's copy made by the first mode stays for the later ones, so "r+b" is the mode that
    // starts from the game's file.
    int h = files.open("lumenf.nfo", mode, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(files.write(h, "!", 1), 1);
    files.close(h);
  }
  int h = files.create("LUMENF.EXE", 1);
  ASSERT_GE(h, 0);
  files.write(h, "x", 1);
  files.close(h);
  EXPECT_EQ(files.remove("LUMENF.EXE"), 0);                  // the user's copy goes
  EXPECT_EQ(files.remove("LUMENF.EXE"), -kDosAccessDenied);  // the game's stays
  EXPECT_EQ(files.rename("lumenf.exe", "other.exe"), -kDosAccessDenied);
  EXPECT_EQ(TempFolders::snapshot(game()), before);
  // With the user's copy deleted, the name leads to the untouched game file again.
  EXPECT_EQ(readAll("lumenf.exe"), "EXE+ARCHIVE");
}

TEST_F(DosFilesTest, WritingAGameFileWorksOnACopyInTheUserFolder) {
  int h = files.open("LUMENF.NFO", "r+", 1);
  ASSERT_GE(h, 0);
  char head[5] = {};
  EXPECT_EQ(files.read(h, head, 5), 5);
  EXPECT_EQ(std::string(head, 5), "notes");
  // The read left the position at 5, so these five bytes replace " from" and the length stays 26.
  EXPECT_EQ(files.write(h, "!!!!!", 5), 5);
  files.close(h);
  EXPECT_EQ(TempFolders::get(user(), "LUMENF.NFO"), "notes!!!!! the game folder");
  EXPECT_EQ(TempFolders::get(game(), "LUMENF.NFO"), "notes from the game folder");

  // Appending now extends the user's copy; a fresh copy of the game's file would lose the
  // exclamation marks.
  h = files.open("lumenf.nfo", "a", 1);
  ASSERT_GE(h, 0);
  files.write(h, ".", 1);
  files.close(h);
  EXPECT_EQ(readAll("LUMENF.NFO"), "notes!!!!! the game folder.");
}

TEST_F(DosFilesTest, ModeLettersChooseTheAccess) {
  writeNew("DATA.BIN", "0123456789");
  struct ModeCase {
    const char* mode;
    int openError;  // 0: opens
    bool reads, writes;
  };
  const ModeCase cases[] = {
      {"r", 0, true, false},
      {"RB", 0, true, false},
      {"t", 0, true, false},
      {"r+", 0, true, true},
      {"a", 0, false, true},
      {"a+", 0, true, true},
      {"w", 0, false, true},
      {"W+B", 0, true, true},
      {"x", kDosBadAccess, false, false},
      {"", kDosBadAccess, false, false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // Earlier cases overwrite or truncate the file, so each starts from the same ten bytes.
    writeNew("DATA.BIN", "0123456789");
    int h = files.open("data.bin", c.mode, 1);
    if (c.openError) {
      EXPECT_EQ(h, -c.openError);
      continue;
    }
    ASSERT_GE(h, DosFiles::kFirstHandle);
    char byte;
    // A file opened with "W+B" is empty, so a permitted read returns 0; only a negative result
    // means reading is refused.
    EXPECT_EQ(files.read(h, &byte, 1) >= 0, c.reads);
    EXPECT_EQ(files.write(h, "z", 1) == 1, c.writes);
    files.close(h);
  }
  // Reading and appending want an existing file; w makes one.
  EXPECT_EQ(files.open("NEW.BIN", "r", 1), -kDosFileNotFound);
  // Unlike C's fopen, where "a" would create the file.
  EXPECT_EQ(files.open("NEW.BIN", "a", 1), -kDosFileNotFound);
  int h = files.open("NEW.BIN", "w", 1);
  EXPECT_GE(h, 0);
  files.close(h);
}

TEST_F(DosFilesTest, RefusesNamesOutsideTheFolders) {
  // A file the refused names could reach if they were passed to the host.
  TempFolders::put(dirs.root().string(), "SECRET.TXT", "outside");
  // The nested file really exists, so its refusal can't come from a missing file.
  std::filesystem::create_directory(std::filesystem::path(user()) / "SUB");
  TempFolders::put(user() + "/SUB", "X.TXT", "nested");
  // The name with the NUL is given its length of 20, because a plain C string would end at the NUL
  // and leave the valid name X.TXT.
  const std::string refused[] = {
      "..\\SECRET.TXT",
      "../SECRET.TXT",
      "C:\\..\\SECRET.TXT",
      "D:\\SECRET.TXT",
      "a:SECRET.TXT",
      dirs.root().string() + "/SECRET.TXT",
      "SUB\\X.TXT",
      "SUB/X.TXT",
      std::string("X.TXT\0/../SECRET.TXT", 20),
      "..",
      "LONGERTHAN8.TXT",
  };
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files.open(name, "rb", 1), -kDosPathNotFound);
    EXPECT_EQ(files.open(name, "wb", 1), -kDosPathNotFound);
    EXPECT_EQ(files.create(name, 1), -kDosPathNotFound);
    EXPECT_EQ(files.remove(name), -kDosPathNotFound);
    EXPECT_EQ(files.rename(name, "Y.TXT"), -kDosPathNotFound);
    // The source is valid here, so the refusal must come from the target name.
    EXPECT_EQ(files.rename("LUMENF.NFO", name), -kDosPathNotFound);
    EXPECT_EQ(files.hostPathForRead(name), "");
  }
  EXPECT_EQ(TempFolders::get(dirs.root().string(), "SECRET.TXT"), "outside");
  EXPECT_EQ(TempFolders::get(user() + "/SUB", "X.TXT"), "nested");
}

TEST_F(DosFilesTest, DeleteAndRenameStayInTheirFolder) {
  writeNew("C:\\A.TXT", "a");
  writeNew("B.TXT", "b");
  EXPECT_EQ(files.rename("C:\\A.TXT", "B2.TXT"), -kDosNotSameDevice);
  EXPECT_EQ(files.rename("C:\\A.TXT", "C:\\A2.TXT"), 0);
  EXPECT_EQ(TempFolders::get(driveC(), "A2.TXT"), "a");
  // LUMENF.NFO exists only in the game folder, yet it still blocks the new name.
  EXPECT_EQ(files.rename("B.TXT", "LUMENF.NFO"), -kDosAccessDenied);  // target exists
  EXPECT_EQ(files.rename("MISSING.TXT", "X.TXT"), -kDosFileNotFound);
  EXPECT_EQ(files.remove("C:\\A2.TXT"), 0);
  EXPECT_EQ(files.remove("C:\\A2.TXT"), -kDosFileNotFound);
  // Also shows that the refused rename left B.TXT in place.
  EXPECT_EQ(files.remove("b.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user()) / "B.TXT"));
}

TEST_F(DosFilesTest, SeekAndReadStopAtTheEnds) {
  writeNew("DATA.BIN", "0123456789");
  int h = files.open("DATA.BIN", "rb", 1);
  ASSERT_GE(h, 0);
  // Three back from the end of ten bytes is 7, leaving "789" for a read that asks for eight.
  EXPECT_EQ(files.seek(h, -3, 2), 7);
  char buf[8] = {};
  EXPECT_EQ(files.read(h, buf, 8), 3);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(files.read(h, buf, 8), 0);
  EXPECT_EQ(files.seek(h, 2, 0), 2);
  EXPECT_EQ(files.seek(h, 3, 1), 5);
  // 5 - 6 would land before the start of the file.
  EXPECT_EQ(files.seek(h, -6, 1), -kDosInvalidFunction);
  EXPECT_EQ(files.seek(h, 0, 7), -kDosInvalidFunction);
  EXPECT_EQ(files.seek(h, 0, 1), 5);  // a refused seek keeps the position
  EXPECT_EQ(files.close(h), 0);
  EXPECT_EQ(files.close(h), -kDosBadHandle);
  EXPECT_EQ(files.read(h, buf, 1), -kDosBadHandle);
  EXPECT_EQ(files.seek(99, 0, 0), -kDosBadHandle);
}

TEST_F(DosFilesTest, EachProgramHasTwentyFilesAndLosesThemWhenItEnds) {
  std::set<int> handles;
  for (int i = 0; i < DosFiles::kFilesPerProgram; ++i) {
    int h = files.open("LUMENF.NFO", "rb", 7);
    ASSERT_GE(h, DosFiles::kFirstHandle);
    handles.insert(h);
  }
  // A set drops duplicates, so a full count proves the handles differ.
  EXPECT_EQ(handles.size(), size_t(DosFiles::kFilesPerProgram));
  EXPECT_EQ(files.open("LUMENF.NFO", "rb", 7), -kDosTooManyFiles);
  int other = files.open("LUMENF.NFO", "rb", 8);  // another program still can
  EXPECT_GE(other, 0);
  files.closeAllOf(7);
  for (int h : handles) EXPECT_FALSE(files.isOpen(h));
  EXPECT_TRUE(files.isOpen(other));
  // Closing gave program 7 its allowance back.
  EXPECT_GE(files.open("LUMENF.NFO", "rb", 7), 0);
}

TEST_F(DosFilesTest, WriteThroughASymbolicLinkInTheUserFolderIsRefused) {
  // Following this link for a write would change the game's file; reading through it is allowed.
  std::filesystem::create_symlink(std::filesystem::path(game()) / "LUMENF.NFO",
                                  std::filesystem::path(user()) / "LUMENF.NFO");
  EXPECT_EQ(readAll("LUMENF.NFO"), "notes from the game folder");
  EXPECT_LT(files.open("LUMENF.NFO", "wb", 1), 0);
  EXPECT_LT(files.open("LUMENF.NFO", "r+", 1), 0);
  EXPECT_EQ(TempFolders::get(game(), "LUMENF.NFO"), "notes from the game folder");
}

}  // namespace
}  // namespace pc
