// The launcher's rules on the status words of the setup and the player,
// with stand-ins for both that record how they were started.
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pc/captured_output_testing.h"
#include "pc/dos/dos.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

struct Stand {
  uint8_t code = 0;
  uint8_t type = 0;  // termination type: 0 normal, 1 Ctrl-C
};

class LauncherRig {
 public:
  LauncherRig() {
    // Static, so the rigs of one process draw successive numbers from one seeded generator and get
    // different folder names.
    static std::mt19937_64 random(std::random_device{}());
    root_ = fs::temp_directory_path() / ("lumenf-launcher-test-" + std::to_string(random()));
    for (const char* sub : {"game", "user", "c"}) fs::create_directories(root_ / sub);
    pc::MachineConfig config;
    config.folders = {(root_ / "game").string(), (root_ / "user").string(), (root_ / "c").string()};
    machine_ = std::make_unique<pc::Machine>(config);
    machine_->setOutputSink(&output);
  }
  ~LauncherRig() {
    // The machine goes first, since it was set up on the folders removed next.
    machine_.reset();
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do.
    fs::remove_all(root_, ec);
  }
  pc::Dos& dos() { return machine_->dos(); }
  pc::testing::CapturedOutput output;

  // A program that ends as `ends` says, one entry per start (the last one
  // repeats), noting its name and tail.
  void stand(const std::string& name, const std::vector<Stand>& ends) {
    // Shared, because the callable may be copied and outlives this call; each copy must advance
    // the same count.
    auto runs = std::make_shared<size_t>(0);
    dos().registerProgram(name, [this, name, ends, runs](pc::Program& p) {
      log.push_back(name + "(" + p.tail + ")");
      // With four entries, starts 1 to 4 take entries 0 to 3 and later starts stay on 3. The list
      // must not be empty, or size() - 1 would wrap and index out of range.
      const Stand s = ends[std::min((*runs)++, ends.size() - 1)];
      if (s.type) p.machine.dos().terminate(s.code, s.type);
      return int(s.code);
    });
  }

  // Runs the launcher as a DOS child too, so its own exit status comes back like any other
  // program's.
  pc::ExecResult run(const std::string& tail) {
    dos().registerProgram("lumenf.exe", main);
    return dos().exec("lumenf.exe", tail);
  }

  std::vector<std::string> log;

 private:
  fs::path root_;
  std::unique_ptr<pc::Machine> machine_;
};

const char* const kSetup = "lumenf.001()";
const char* const kPlayer = "lumenf.002(@c:\\lumenf.mxo)";

TEST(Launcher, StatusWordRules) {
  struct Case {
    const char* what;
    std::vector<Stand> setup;
    // The log lists the expected starts in order, so it also checks how often the player ran.
    std::vector<Stand> player;  // empty: no player program
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"setup 1: no player", {{1}}, {{0}}, {kSetup}},
      {"setup 0: player once", {{0}}, {{0}}, {kSetup, kPlayer}},
      {"setup 0: player once even with 2", {{0}}, {{2}}, {kSetup, kPlayer}},
      {"setup 2: until the player says 1",
       {{2}},
       {{0}, {5}, {0, 1}, {1}},
       {kSetup, kPlayer, kPlayer, kPlayer, kPlayer}},
      {"setup 2: a Ctrl-C of the player is not 1",
       {{2}},
       {{1, 1}, {1}},
       {kSetup, kPlayer, kPlayer}},
      {"setup 2: no player ends the loop", {{2}}, {}, {kSetup}},
      {"setup Ctrl-C: player once", {{1, 1}}, {{0}}, {kSetup, kPlayer}},
      {"setup 2 by Ctrl-C: player once", {{2, 1}}, {{0}}, {kSetup, kPlayer}},
      {"setup 3: player once", {{3}}, {{0}}, {kSetup, kPlayer}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherRig rig;
    rig.stand("lumenf.001", c.setup);
    if (!c.player.empty()) rig.stand("lumenf.002", c.player);
    const pc::ExecResult r = rig.run("");
    EXPECT_EQ(rig.output.out, "");
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.status, 0) << "the launcher always exits with 0";
    EXPECT_EQ(rig.log, c.log);
  }
}

// The player is registered here, so an empty log shows that the launcher gave up before reaching
// it.
TEST(Launcher, MissingSetupEndsSilently) {
  LauncherRig rig;
  rig.stand("lumenf.002", {{0}});
  const pc::ExecResult r = rig.run("x");
  EXPECT_EQ(rig.output.out, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(rig.log.empty());
}

TEST(Launcher, OnlyTheFirstArgumentReachesTheSetup) {
  const std::pair<const char*, const char*> cases[] = {{"", "lumenf.001()"},
                                                       {"x", "lumenf.001(x)"},
                                                       {"/? more args", "lumenf.001(/?)"},
                                                       {"  spaced  out", "lumenf.001(spaced)"}};
  for (const auto& [tail, seen] : cases) {
    LauncherRig rig;
    // Ending with 1 keeps the player from starting, which leaves one log entry to compare.
    rig.stand("lumenf.001", {{1}});
    rig.run(tail);
    EXPECT_EQ(rig.log, std::vector<std::string>{seen}) << tail;
  }
}

}  // namespace
}  // namespace launcher
