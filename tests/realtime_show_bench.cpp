// Host CPU of the whole show run headless but paced (--realtime, sound to
// SDL's dummy audio driver), as a share of one core: over the whole run and
// in each effect slot (the worst one is the figure to watch). The child's
// CPU time is sampled from /proc every 50 ms; a slot's share is the CPU it
// took over the host time it lasted (virtual time and host time go together
// in a paced run). LUMENF_BENCH_FRAMES=N stops after N frames instead.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/lumenf_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// utime + stime of a running child, in seconds.
double childCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

struct Sample {
  double wall, cpu;
};

struct Slot {
  std::string name;
  double start;  // virtual seconds
};

std::vector<Slot> slots(const fs::path& trace) {
  std::vector<Slot> out;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    bool slot = line.find("\"event\":\"slot\"") != std::string::npos;
    bool program = line.find("\"event\":\"start\"") != std::string::npos;
    if (!slot && !program) continue;
    double t = std::stod(line.substr(line.find("\"t_us\":") + 7)) / 1e6;
    size_t name = line.find(slot ? "\"name\":\"" : "\"program\":\"");
    std::string n = line.substr(name + (slot ? 8 : 11));
    n = n.substr(0, n.find('"'));
    out.push_back({slot ? n : "start of " + n, t});
  }
  return out;
}

void realtimeShow(benchmark::State& state) {
  std::string lumenf = wholerun::lumenfPath();
  fs::path game = fs::path(lumenf).parent_path() / "game";
  if (lumenf.empty() || !fs::exists(game / "lumenf.exe")) {
    state.SkipWithError("build/lumenf or the game folder is not built (LUMENF_BUILD_DIR)");
    return;
  }
  const char* limit = std::getenv("LUMENF_BENCH_FRAMES");
  for (auto _ : state) {
    wholerun::Scratch s;
    std::vector<std::string> args = {lumenf};
    std::vector<std::string> folders = s.folderOptions();
    folders[1] = game.string();
    args.insert(args.end(), folders.begin(), folders.end());
    args.insert(args.end(), {"--headless", "--realtime", "--autoplay", "--trace",
                             s.path("trace.jsonl").string()});
    if (limit) args.insert(args.end(), {"--frames", limit});
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_DATA_HOME=" + s.path("data").string());
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    auto start = Clock::now();
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      state.SkipWithError("cannot start build/lumenf");
      return;
    }
    std::vector<Sample> samples;
    int status = 0;
    for (;;) {
      double cpu = childCpu(pid);
      double wall = std::chrono::duration<double>(Clock::now() - start).count();
      if (cpu >= 0) samples.push_back({wall, cpu});
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (samples.size() < 2) {
      state.SkipWithError("the run ended at once");
      return;
    }
    // The paced run starts its clock with its first program: host time of
    // virtual time 0 is where the CPU first moved, near enough.
    std::vector<Slot> list = slots(s.path("trace.jsonl"));
    double total = samples.back().wall - samples.front().wall;
    double cpu = samples.back().cpu - samples.front().cpu;
    state.counters["wall_s"] = total;
    state.counters["cpu_s"] = cpu;
    state.counters["show_cpu_pct"] = 100 * cpu / total;
    auto cpuAt = [&](double wall) {
      for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i].wall >= wall) return samples[i].cpu;
      return samples.back().cpu;
    };
    double worst = 0;
    std::string worstName;
    for (size_t i = 0; i < list.size(); ++i) {
      double from = list[i].start;
      double to = i + 1 < list.size() ? list[i + 1].start : samples.back().wall;
      if (to - from < 1.0) continue;  // too short to measure at 50 ms
      double pct = 100 * (cpuAt(to) - cpuAt(from)) / (to - from);
      std::printf("  %-28s %7.1f s  %5.1f %% of a core\n", list[i].name.c_str(), to - from, pct);
      if (pct > worst) worst = pct, worstName = list[i].name;
    }
    state.counters["worst_slot_cpu_pct"] = worst;
    state.SetLabel("worst slot: " + worstName);
  }
}

BENCHMARK(realtimeShow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
