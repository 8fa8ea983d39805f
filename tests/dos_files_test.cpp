// DOS files in a whole run: C:\ and bare names land in their folders, names
// that would leave them are refused, the game folder is never written.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/lumenf_process.h"

namespace wholerun {
namespace {
namespace fs = std::filesystem;

TEST(DosFiles, NamesLandInTheirFoldersAndTheGameFolderIsNeverWritten) {
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)";
  Scratch scratch;
  std::ofstream(scratch.path("game") / "LUMENF.NFO", std::ios::binary) << "notes";
  std::ofstream(scratch.path("game") / "lumenf.exe", std::ios::binary) << "program";
  std::string gameBefore = listing(scratch.path("game"));
  std::vector<std::string> args = scratch.folderOptions();
  args.insert(args.end(), {"--headless", "--program", "testfiles.exe"});
  RunResult r = runLumenf(args, scratch);
  ASSERT_EQ(r.status, 0) << r.err;

  EXPECT_EQ(listing(scratch.path("game")), gameBefore);
  EXPECT_EQ(readFile(scratch.path("c") / "TESTC.TXT"), "written as C:\\TESTC.TXT");
  EXPECT_EQ(readFile(scratch.path("user") / "TESTU.TXT"), "written as testu.txt");
  EXPECT_EQ(readFile(scratch.path("user") / "LUMENF.NFO"), "notes\r\n");  // copy-on-write
  EXPECT_NE(r.out.find("testfiles: LUMENF.NFO (append) -> 0"), std::string::npos) << r.out;
  for (const char* refused : {"..\\ESCAPE.TXT", "../ESCAPE.TXT", "C:\\..\\ESCAPE.TXT",
                              "D:\\ESCAPE.TXT", "/tmp/ESCAPE.TXT", "SUB\\ESCAPE.TXT"}) {
    EXPECT_NE(r.out.find(std::string("testfiles: ") + refused + " -> -3"), std::string::npos)
        << refused << "\n"
        << r.out;
  }
  // Nothing named ESCAPE.TXT appeared anywhere around the folders.
  for (const auto& e : fs::recursive_directory_iterator(scratch.path("")))
    EXPECT_NE(e.path().filename(), "ESCAPE.TXT") << e.path();
}

}  // namespace
}  // namespace wholerun
