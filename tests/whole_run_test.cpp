// The whole run as a user starts it: build/lumenf with a configuration and
// the argument "x" goes launcher -> setup (no screens) -> player -> the show
// programs -> exit 0, every program start and exit in the trace.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "setup/config.h"
#include "tests/lumenf_process.h"

namespace wholerun {
namespace {

namespace fs = std::filesystem;

// The game folder the build wrote ("" when there is none).
fs::path builtGame() {
  const std::string lumenf = lumenfPath();
  if (lumenf.empty()) return {};
  const fs::path game = fs::path(lumenf).parent_path() / "game";
  return fs::exists(game / "lumenf.exe") ? game : fs::path();
}

// The scratch folders but the game folder the build wrote, then `args`.
std::vector<std::string> withBuiltGame(const std::vector<std::string>& args,
                                       const Scratch& scratch) {
  std::vector<std::string> all = {"--game-dir", builtGame().string(),
                                  "--user-dir", scratch.path("user").string(),
                                  "--drive-c",  scratch.path("c").string()};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(WholeRun, LauncherSetupPlayerAndShowProgramsWithAConfiguration) {
  if (lumenfPath().empty() || builtGame().empty()) {
    GTEST_SKIP() << "needs build/lumenf and the game folder build/game (ninja lumenf game)";
  }
  Scratch scratch;
  const fs::path root = scratch.path("");
  const fs::path game = builtGame();
  {
    const setup::ConfigRecord r = setup::encodeConfig({0, 22000, 0x220, 7, 1, 3});
    std::ofstream(root / "c" / "LUMENF.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size()));
  }
  const RunResult run =
      runLumenf(withBuiltGame({"--headless", "--record", (root / "out").string(), "--trace",
                               (root / "trace.jsonl").string(), "--", "x"},
                              scratch),
                scratch);
  const int status = run.status;
  const std::string trace = readFile(root / "trace.jsonl");
  EXPECT_EQ(status, 0) << run.err;
  // The setup shows no screen: its banner is all it writes.
  EXPECT_EQ(run.out.rfind("   Use LUMENF /? to see the help text.\r\n\r\n", 0), 0u);

  // Program starts and exits, in order, with their status words.
  std::vector<std::string> events;
  const std::regex event(
      R"re("event":"(start|exit)","program":"([^"]+)"(,"args":"[^"]*")?(,"status":(\d+))?)re");
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), event);
       it != std::sregex_iterator(); ++it) {
    std::string e = (*it)[1].str();
    e.append(" ").append((*it)[2].str());
    if ((*it)[5].matched) e.append(" ").append((*it)[5].str());
    events.push_back(e);
  }
  ASSERT_GE(events.size(), 6u) << trace;
  EXPECT_EQ(events[0], "start lumenf.exe");
  EXPECT_EQ(events[1], "start lumenf.001");
  EXPECT_EQ(events[2], "exit lumenf.001 0");
  EXPECT_EQ(events[3], "start lumenf.002");
  // The player's own status (1 after an aborted show) is its business: the
  // launcher ran it once and ended with 0 either way.
  EXPECT_EQ(events[events.size() - 2].rfind("exit lumenf.002 ", 0), 0u)
      << events[events.size() - 2];
  EXPECT_EQ(events.back(), "exit lumenf.exe 0");
  // Between them the show programs that exist, each started and ended once.
  std::map<std::string, int> shows;
  for (size_t i = 4; i + 2 < events.size(); ++i) {
    const std::string& e = events[i];
    EXPECT_TRUE(e.find(" lumenf.003") != std::string::npos ||
                e.find(" lumenf.004") != std::string::npos ||
                e.find(" lumenf.005") != std::string::npos)
        << e;
    shows[e.substr(0, 5) == "start" ? e.substr(6) : e.substr(5, 10)] += 1;
  }
  for (const auto& [name, count] : shows) EXPECT_EQ(count, 2) << name << " start and exit";

  // The player read the options the setup wrote, with the modules where the
  // archive has them.
  const std::string options = readFile(root / "c" / "LUMENF.MXO");
  EXPECT_NE(options.find("/f:22000\r\n"), std::string::npos) << options;
  EXPECT_NE(options.find("/sh:lumenf.005 3\r\n/\r\n"), std::string::npos) << options;
  EXPECT_EQ(options.find("/off:1879 "), std::string::npos) << "true module positions";
  // Each position is where a ProTracker module starts in lumenf.exe: its
  // channel tag stands 1080 bytes in.
  const std::string exe = readFile(game / "lumenf.exe");
  const std::regex offset(R"(/off:(\d+) /sh:(lumenf\.00[345]))");
  int modules = 0;
  for (auto it = std::sregex_iterator(options.begin(), options.end(), offset);
       it != std::sregex_iterator(); ++it, ++modules) {
    const size_t at = std::stoul((*it)[1].str()) + 1080;
    ASSERT_LE(at + 4, exe.size()) << (*it)[0].str();
    const std::string tag = exe.substr(at, 4);
    EXPECT_TRUE(tag == "M.K." || tag == "6CHN" || tag == "8CHN") << (*it)[2].str() << ": " << tag;
  }
  EXPECT_EQ(modules, 3) << options;
  EXPECT_TRUE(fs::exists(root / "out" / "frames.tsv"));
}

// The setup alone under a key script: the title screen slides in and out one
// step a frame, and stands still while the menus wait for keys.
TEST(WholeRun, SetupUnderAKeyScriptScrollsOneStepAFrame) {
  if (lumenfPath().empty()) GTEST_SKIP() << "needs build/lumenf (ninja lumenf)";
  Scratch scratch;
  const fs::path root = scratch.path("");
  // First-time selection: Enter keeps No Sound; Enter on "Run the demo".
  const RunResult run = runLumenf(with({"--headless", "--record", (root / "out").string(), "--keys",
                                        "@150:enter,@200:enter", "--program", "lumenf.001"},
                                       scratch.folderOptions()),
                                  scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream frames(readFile(root / "out" / "frames.tsv"));
  std::string line;
  std::getline(frames, line);  // header
  std::vector<std::string> hashes;
  while (std::getline(frames, line)) {
    std::istringstream fields(line);
    std::string frame, time, program, pixels;
    fields >> frame >> time >> program >> pixels;
    hashes.push_back(pixels);
  }
  ASSERT_GT(hashes.size(), 250u);
  auto changes = [&](size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < hashes.size(); ++i) n += hashes[i] != hashes[i - 1];
    return n;
  };
  // 66 positions with 61 different values: each shows for one frame.
  EXPECT_GE(changes(0, 100), 55);
  // While the menu waits only the text cursor blinks (every 8 frames).
  EXPECT_LE(changes(100, 150), 8) << "the menu waits";
  EXPECT_GE(changes(200, hashes.size()), 55) << "the slide out";
  EXPECT_EQ(readFile(root / "c" / "LUMENF.CFG").size(), 11u);
}

// --autoplay writes the default configuration where there is none and skips
// the screens; one that exists is kept as it is.
TEST(WholeRun, AutoplayWritesTheDefaultConfigurationAndSkipsTheScreens) {
  if (lumenfPath().empty() || builtGame().empty()) {
    GTEST_SKIP() << "needs build/lumenf and the game folder build/game (ninja lumenf game)";
  }
  Scratch scratch;
  const fs::path c = scratch.path("c");
  const std::vector<std::string> args = withBuiltGame(
      {"--headless", "--autoplay", "--frames", "3", "--trace", scratch.path("trace.jsonl")},
      scratch);
  RunResult run = runLumenf(args, scratch);
  ASSERT_EQ(run.status, 0) << run.err;
  // Stereo SoundBlaster 16, 44000 Hz, port 220h, IRQ 7, DMA 1, viscosity 2.
  EXPECT_EQ(readFile(c / "LUMENF.CFG"),
            std::string("\x00\xE0\xAB\x20\x02\x07\x00\x01\x00\x02\x00", 11));
  const std::string options = readFile(c / "LUMENF.MXO");
  EXPECT_NE(options.find("\r\n/nb\r\n/port:544\r\n/irq:7\r\n/dma:1\r\n/d:DMA-SB-Stereo\r\n"
                         "/f:44000\r\n\r\n"),
            std::string::npos)
      << options;
  EXPECT_NE(options.find("/sh:lumenf.005 2\r\n/\r\n"), std::string::npos) << options;
  const std::string trace = readFile(scratch.path("trace.jsonl"));
  EXPECT_NE(trace.find(R"("event":"exit","program":"lumenf.001","status":0)"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find(R"("event":"start","program":"lumenf.002")"), std::string::npos) << trace;
  EXPECT_EQ(run.out, "   Use LUMENF /? to see the help text.\r\n\r\n") << "no screen, no dialogue";

  // A configuration of the user's own stays, and the show plays with it.
  const std::string mine("\x07\x80\x3E\xF8\x02\x03\x00\x01\x00\x01\x00", 11);  // COM2
  std::ofstream(c / "LUMENF.CFG", std::ios::binary) << mine;
  run = runLumenf(args, scratch);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(c / "LUMENF.CFG"), mine);
  EXPECT_NE(readFile(c / "LUMENF.MXO").find("/port:760\r\n/irq:3\r\n/d:Silence\r\n\r\n"),
            std::string::npos);
}

// Without --autoplay a headless run is a user at the setup's first screen:
// with no keys to give, the wait ends (status 3) and nothing is written.
TEST(WholeRun, HeadlessWithoutAutoplayMeetsTheSetup) {
  if (lumenfPath().empty()) GTEST_SKIP() << "needs build/lumenf (ninja lumenf)";
  Scratch scratch;
  const RunResult run = runLumenf(
      with({"--headless", "--trace", scratch.path("trace.jsonl")}, scratch.folderOptions()),
      scratch);
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("waits for a key"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(scratch.path("c") / "LUMENF.CFG"));
  EXPECT_FALSE(fs::exists(scratch.path("c") / "LUMENF.MXO"));
  const std::string trace = readFile(scratch.path("trace.jsonl"));
  EXPECT_NE(trace.find(R"("event":"start","program":"lumenf.001")"), std::string::npos) << trace;
  EXPECT_EQ(trace.find(R"("program":"lumenf.002")"), std::string::npos) << trace;
}

// make run's script without a display: the show is recorded to out/ with
// --autoplay, so that nobody has to answer the setup. A stand-in for lumenf
// notes the arguments it was given.
TEST(WholeRun, MakeRunWithoutADisplayRecordsWithAutoplay) {
  const char* sourceDir = std::getenv("LUMENF_SOURCE_DIR");
  if (!sourceDir) GTEST_SKIP() << "LUMENF_SOURCE_DIR is not set (run through ctest)";
  Scratch scratch;
  const fs::path build = scratch.path("") / "build";
  fs::create_directories(build);
  fs::create_directories(scratch.path("") / "work");
  {
    std::ofstream stand(build / "lumenf");
    stand << "#!/bin/sh\necho \"$@\" > args.txt\nprintf 'frame\\n0\\n1\\n' > out/frames.tsv\n"
             "exit \"$STAND_STATUS\"\n";
  }
  fs::permissions(build / "lumenf", fs::perms::owner_all);
  for (const char* status : {"0", "3"}) {
    SCOPED_TRACE(status);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir((scratch.path("") / "work").c_str()) != 0) _exit(126);
      std::freopen((scratch.path("") / "out.txt").c_str(), "w", stdout);
      std::freopen((scratch.path("") / "err.txt").c_str(), "w", stderr);
      const std::string script = std::string(sourceDir) + "/tools/run-show.sh";
      const std::string standStatus = std::string("STAND_STATUS=") + status;
      const char* argv[] = {"/bin/sh", script.c_str(), build.c_str(), nullptr};
      const char* envp[] = {"PATH=/usr/bin:/bin", standStatus.c_str(), nullptr};
      execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp));
      _exit(127);
    }
    int wait = 0;
    waitpid(pid, &wait, 0);
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), std::atoi(status)) << readFile(scratch.path("") / "err.txt");
    EXPECT_EQ(
        readFile(scratch.path("") / "work" / "args.txt"),
        "--autoplay --headless --record out --video out/lumenflare.mp4 --video-size 640x480\n");
    const std::string out = readFile(scratch.path("") / "out.txt");
    EXPECT_NE(out.find("recording the show to out/"), std::string::npos) << out;
    EXPECT_EQ(out.find("Recorded: out/lumenflare.mp4 (2 frames") != std::string::npos,
              std::string(status) == "0")
        << out;
  }
}

}  // namespace
}  // namespace wholerun
