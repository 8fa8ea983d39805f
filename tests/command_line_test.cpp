// The lumenf command line: bad options, --help, --frames, missing programs,
// the headless wait that can never end.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/lumenf_process.h"

namespace wholerun {
namespace {

// A macro, since GTEST_SKIP returns from the function it stands in; inside a helper it would leave
// only the helper and the test would go on.
#define REQUIRE_LUMENF() \
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)"

TEST(CommandLine, BadOptionsExitWith2AndNameTheOption) {
  REQUIRE_LUMENF();
  // named is the text the error output must contain. It is mostly the option itself, but for
  // --deterministic with --realtime it is the second of the two, and for the key script it is the
  // unknown key.
  struct Bad {
    std::vector<std::string> args;
    std::string named;
  };
  const Bad cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--frames"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames", "0"}, "--frames"},
      {{"--png", "all"}, "--png"},  // without --record
      {{"--record", "x", "--png", "every:zero"}, "--png"},
      {{"--env", "NOVALUE"}, "--env"},
      {{"--env", "=1"}, "--env"},
      {{"--low-memory", "lots"}, "--low-memory"},
      {{"--high-memory", "99999M"}, "--high-memory"},
      {{"--deterministic", "--realtime"}, "--realtime"},
      {{"--headless=yes"}, "--headless"},
      {{"stray"}, "stray"},
      {{"--keys", "@x:nosuchkey", "--headless", "--program", "testwait.exe"}, "nosuchkey"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // A fresh folder for each case, so nothing a run leaves behind reaches the next.
    Scratch scratch;
    RunResult r = runLumenf(c.args, scratch);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
}

TEST(CommandLine, HelpDocumentsEveryOptionTheKeysAndTheExitStatuses) {
  REQUIRE_LUMENF();
  Scratch scratch;
  RunResult r = runLumenf({"--help"}, scratch);
  EXPECT_EQ(r.status, 0);
  for (const char* word :
       {"--help",   "--version",   "--headless",   "--deterministic", "--realtime",
        "--record", "--png",       "--video",      "--frames",        "--keys",
        "--trace",  "--drive-c",   "--user-dir",   "--game-dir",      "--program",
        "--env",    "--mouse",     "--low-memory", "--high-memory",   "--autoplay",
        "archive",  "Key scripts", "Keys",         "Exit status",     "testpic.exe",
        "@FRAME:"}) {
    // Looks only for the word anywhere in the output, so the help text can be reworded freely as
    // long as each of these stays in it.
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  }
  RunResult v = runLumenf({"--version"}, scratch);
  EXPECT_EQ(v.status, 0);
  // rfind with position 0 can match only at the start, so the output must begin with the name and
  // a space.
  EXPECT_EQ(v.out.rfind("lumenf ", 0), 0u) << v.out;
}

TEST(CommandLine, FramesEndsTheRunCleanly) {
  REQUIRE_LUMENF();
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  // What follows -- goes to the program and is not read as options of lumenf.
  args.insert(args.end(),
              {"--headless", "--frames", "20", "--program", "testwait.exe", "--", "100000"});
  RunResult r = runLumenf(args, scratch);
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(CommandLine, AMissingProgramExitsWith3) {
  REQUIRE_LUMENF();
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  args.insert(args.end(), {"--headless", "--program", "nothere.exe"});
  RunResult r = runLumenf(args, scratch);
  // 3 and not the 2 of a bad option: the command line is well formed, but the program it names
  // does not exist.
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("nothere.exe"), std::string::npos) << r.err;
}

TEST(CommandLine, AHeadlessWaitForAKeyWithNoKeysLeftEndsAfterTenVirtualSeconds) {
  REQUIRE_LUMENF();
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  args.insert(args.end(),
              {"--headless", "--record", scratch.path("out").string(), "--program", "testkey.exe"});
  RunResult r = runLumenf(args, scratch);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_FALSE(r.err.empty());
  // The last frame logged is about 10 s of virtual time in.
  std::string tsv = readFile(scratch.path("out") / "frames.tsv");
  ASSERT_FALSE(tsv.empty());
  // The file ends with a newline, so the search starts one character before it and finds the end
  // of the line before the last. If there is none, the only line starts at 0.
  size_t lastLine = tsv.rfind('\n', tsv.size() - 2);
  std::string line = tsv.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
  // The second column is the time in microseconds; stoll stops at the first character after the
  // number.
  size_t tab = line.find('\t');
  long long us = std::stoll(line.substr(tab + 1));
  // Frames are about 14 ms apart (70 a second), so the last one need not fall on 10 s exactly; 9.9
  // to 10.2 s is accepted.
  EXPECT_GE(us, 9'900'000);
  EXPECT_LE(us, 10'200'000);
}

TEST(CommandLine, CtrlCAndSigtermUnwindCleanlyAndFinishTheCaptures) {
  REQUIRE_LUMENF();
  // The statuses follow the shell's custom of 128 plus the signal number: SIGINT is 2 and gives
  // 130, SIGTERM is 15 and gives 143.
  const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& [signo, status] : signals) {
    SCOPED_TRACE(signo);
    Scratch scratch;
    std::vector<std::string> args = scratch.folderOptions();
    // Realtime, so that the run is still going when the signal comes; a
    // wait for a key that no script gives ends by itself after 10 s.
    args.insert(args.end(), {"--headless", "--realtime", "--record", scratch.path("out").string(),
                             "--trace", scratch.path("out/trace.jsonl").string(), "--program",
                             "testrun.exe", "--", "testkey.exe"});
    RunResult r = signalLumenf(args, scratch, signo);
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_NE(r.err.find(signo == SIGINT ? "interrupted" : "terminated"), std::string::npos)
        << r.err;
    std::string trace = readFile(scratch.path("out/trace.jsonl"));
    // testkey.exe is only an argument of testrun.exe, so finding it as a program in the trace
    // shows that what was traced before the signal reached the file.
    EXPECT_NE(trace.find("\"program\":\"testkey.exe\""), std::string::npos) << trace;
    std::string tsv = readFile(scratch.path("out/frames.tsv"));
    ASSERT_FALSE(tsv.empty());
    // A newline at the end means the last frame's line was written whole, not cut off by the
    // signal.
    EXPECT_EQ(tsv.back(), '\n');
  }
}

TEST(CommandLine, TheProgramsExitCodeIsTheExitStatus) {
  REQUIRE_LUMENF();
  // 200 has the top bit of its byte set. A process's exit status holds 8 bits, so codes above 255
  // could not come through unchanged.
  for (int code : {0, 1, 7, 200}) {
    SCOPED_TRACE(code);
    Scratch scratch;
    std::vector<std::string> args = scratch.folderOptions();
    args.insert(args.end(),
                {"--headless", "--program", "testexit.exe", "--", std::to_string(code)});
    EXPECT_EQ(runLumenf(args, scratch).status, code);
  }
}

TEST(CommandLine, TheDosEnvironmentHoldsTheHostsSoundVariablesAndEnvOptions) {
  REQUIRE_LUMENF();
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  // The lower-case name must come out as ULTRASND and win over the value in the host's environment
  // passed below. EXTRA=a=b checks that the name ends at the first equals sign and the value keeps
  // the second.
  args.insert(args.end(),
              {"--headless", "--env", "ultrasnd=240,3,3,7,7", "--env", "EXTRA=a=b", "--program",
               "testenv.exe", "--", "BLASTER", "ULTRASND", "EXTRA", "PATH"});
  RunResult r = runLumenf(args, scratch, {"BLASTER=A220 I5 D1 T6", "ULTRASND=0,0,0,0,0"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The line end is part of the search, so a value with anything added after it does not match.
  EXPECT_NE(r.out.find("testenv: BLASTER=A220 I5 D1 T6\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("testenv: ULTRASND=240,3,3,7,7\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("testenv: EXTRA=a=b\r\n"), std::string::npos) << r.out;
  // Nothing else of the host's environment gets in.
  EXPECT_NE(r.out.find("testenv: PATH is not set"), std::string::npos) << r.out;
}

TEST(CommandLine, DefaultFoldersAreCreatedUnderTheXdgDataFolder) {
  REQUIRE_LUMENF();
  Scratch scratch;
  // folderOptions is left out here: only the game folder is given, so the C drive and the user
  // folder take their defaults.
  RunResult r = runLumenf(
      {"--headless", "--game-dir", scratch.path("game").string(), "--program", "testfiles.exe"},
      scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(scratch.path("data") / "lumenflare" / "c" / "TESTC.TXT"));
  EXPECT_TRUE(std::filesystem::exists(scratch.path("data") / "lumenflare" / "user" / "TESTU.TXT"));
  // A user folder that is the game folder would write into the installation.
  RunResult same =
      runLumenf({"--headless", "--game-dir", scratch.path("game").string(), "--user-dir",
                 scratch.path("game").string(), "--program", "testfiles.exe"},
                scratch);
  EXPECT_EQ(same.status, 2);
  // Checked after both runs: the first must have kept its files out of the game folder, and the
  // refused second one must have stopped before the program wrote anything.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path("game")));
}

}  // namespace
}  // namespace wholerun
