// Status words of exec in whole runs: testrun.exe starts another program and
// prints what DOS gave back.
#include <gtest/gtest.h>

#include "tests/lumenf_process.h"

namespace wholerun {
namespace {

TEST(ExecStatus, StatusWordsOfExitCodesCtrlCFaultsNestingAndMissingPrograms) {
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)";
  struct Case {
    std::string child;  // program and arguments for testrun.exe
    std::string printed;
    int exitStatus;
  };
  // The low byte of the word is the exit code and the high byte tells how the program ended:
  // 0x0100 is Ctrl-C with code 0, 0x02FF a fault with code 0xFF. The last column is that low byte,
  // which testrun.exe passes on as the status of the whole run; a program that could not be
  // started leaves 0.
  const Case cases[] = {
      {"testexit.exe 0", "testrun: testexit.exe status 0x0000", 0},
      {"testexit.exe 1", "testrun: testexit.exe status 0x0001", 1},
      {"testexit.exe 2", "testrun: testexit.exe status 0x0002", 2},
      {"testexit.exe 0 1", "testrun: testexit.exe status 0x0100", 0},  // Ctrl-C
      {"nothere.exe", "testrun: nothere.exe error 2", 0},
      {"testnest.exe 3", "testrun: testnest.exe status 0x0004", 4},
      {"testfault.exe", "testrun: testfault.exe status 0x02FF", 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    Scratch scratch;
    std::vector<std::string> args = scratch.folderOptions();
    // The child's name and its arguments travel as one argument with spaces inside, such as
    // "testexit.exe 0 1".
    args.insert(args.end(), {"--headless", "--trace", scratch.path("trace.jsonl").string(),
                             "--program", "testrun.exe", "--", c.child});
    RunResult r = runLumenf(args, scratch);
    EXPECT_EQ(r.status, c.exitStatus) << r.err;
    EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
    std::string trace = readFile(scratch.path("trace.jsonl"));
    // A program that was not found must not show up in the trace as if it had been started.
    if (c.child == "nothere.exe") {
      EXPECT_EQ(trace.find("\"program\":\"nothere.exe\""), std::string::npos) << trace;
    } else {
      EXPECT_NE(trace.find("\"exit\""), std::string::npos) << trace;
    }
    if (c.child == "testnest.exe 3") {
      // testrun, then three levels of testnest.
      EXPECT_NE(r.out.find("testnest: testrun.exe>testnest.exe>testnest.exe>testnest.exe"),
                std::string::npos)
          << r.out;
    }
    // The text about the fault is expected on the host's stderr, while the status word is looked
    // for in the program's output.
    if (c.child == "testfault.exe") {
      EXPECT_NE(r.err.find("deliberate fault"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace wholerun
