// Main-thread host time per display frame of the whole show, slot by slot:
// the show runs in this process on a machine of its own (deterministic,
// headless, nothing captured), and the host CPU time of this thread between
// two frames goes to the effect that was running. The budget is 1 % of a
// display frame (14.27 ms), 0.143 ms. wholeShowPerSlot/N runs the show N
// times.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/programs.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "tests/lumenf_process.h"

namespace {

double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The text of a JSON string field ("name":"value") in a trace line.
std::string field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":\"";
  size_t at = line.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  size_t end = line.find('"', at);
  return end == std::string::npos ? std::string() : line.substr(at, end - at);
}

struct SlotTime {
  int order = 0;
  uint64_t frames = 0;
  double seconds = 0;
};

// Follows the trace for the running effect and charges each frame's host
// time to it.
class SlotClock : public pc::FrameSink, public pc::TraceSink {
 public:
  void line(const std::string& json) override {
    if (json.find("\"event\":\"start\"") != std::string::npos) {
      const std::string program = field(json, "program");
      if (program == "lumenf.003" || program == "lumenf.004") part_ = program;
      if (program == "lumenf.005") label_ = "credits";
    } else if (json.find("\"event\":\"exit\"") != std::string::npos) {
      label_ = "between programs";
    } else if (json.find("\"event\":\"slot\"") != std::string::npos) {
      label_ = (part_ == "lumenf.003" ? "intro: " : "main: ") + field(json, "name");
    }
  }
  void frame(const pc::FrameInfo& info) override {
    const double now = threadSeconds();
    SlotTime& s = slots_[label_];
    if (s.frames == 0 && s.seconds == 0) s.order = int(slots_.size());
    s.seconds += now - last_;
    ++s.frames;
    last_ = now;
    showSeconds_ = double(info.time) / double(pc::kSecond);
  }
  void start() { last_ = threadSeconds(); }
  const std::map<std::string, SlotTime>& slots() const { return slots_; }
  double showSeconds() const { return showSeconds_; }

 private:
  std::string part_, label_ = "start-up";
  std::map<std::string, SlotTime> slots_;
  double last_ = 0;
  double showSeconds_ = 0;
};

// One whole run; false (with the reason in `error`) when it cannot run.
bool runShow(const std::filesystem::path& game, SlotClock& clock, double& cpu, std::string& error) {
  wholerun::Scratch scratch;
  pc::MachineConfig config;
  config.folders.game = game.string();
  config.folders.user = scratch.path("user").string();
  config.folders.driveC = scratch.path("c").string();
  std::string tail, notice;
  if (!app::prepareAutoplay(config.folders.driveC, tail, error, notice)) return false;
  const double processStart = double(std::clock()) / CLOCKS_PER_SEC;
  pc::Machine machine(config);
  app::registerShowPrograms(machine.dos());
  machine.setFrameSink(&clock);
  machine.setTraceSink(&clock);
  clock.start();
  try {
    machine.dos().exec("lumenf.exe", tail);
  } catch (const pc::HostQuit& quit) {
    error = quit.message;
    return false;
  }
  cpu = double(std::clock()) / CLOCKS_PER_SEC - processStart;
  return true;
}

// The show runs state.range(0) times: a neighbour on the host slows single
// runs by a third and more, so each slot's figure is given as the least
// and the most of the runs, the least being the effect's own cost.
void wholeShowPerSlot(benchmark::State& state) {
  const char* build = std::getenv("LUMENF_BUILD_DIR");
  const std::filesystem::path game = std::filesystem::path(build ? build : "build") / "game";
  if (!std::filesystem::exists(game / "lumenf.exe")) {
    state.SkipWithError("the game folder is not built (LUMENF_BUILD_DIR)");
    return;
  }
  const int runs = std::max<int>(1, int(state.range(0)));
  for (auto _ : state) {
    struct Row {
      int order = 0;
      uint64_t frames = 0;
      std::vector<double> perFrame;
    };
    std::map<std::string, Row> table;
    double bestCpu = 0, worstCpu = 0, showSeconds = 0;
    for (int run = 0; run < runs; ++run) {
      SlotClock clock;
      double cpu = 0;
      std::string error;
      if (!runShow(game, clock, cpu, error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      for (const auto& [name, t] : clock.slots()) {
        Row& row = table[name];
        row.order = t.order;
        row.frames = t.frames;
        row.perFrame.push_back(t.frames ? t.seconds * 1e3 / double(t.frames) : 0);
      }
      bestCpu = run == 0 ? cpu : std::min(bestCpu, cpu);
      worstCpu = std::max(worstCpu, cpu);
      showSeconds = clock.showSeconds();
    }
    std::vector<std::pair<std::string, Row>> rows(table.begin(), table.end());
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    std::printf("%d runs; ms per frame: the least and the most of them\n", runs);
    std::printf("%-28s %8s %10s %10s\n", "effect", "frames", "least", "most");
    double worst = 0;
    for (const auto& [name, row] : rows) {
      const auto [low, high] = std::minmax_element(row.perFrame.begin(), row.perFrame.end());
      std::printf("%-28s %8llu %10.4f %10.4f\n", name.c_str(),
                  static_cast<unsigned long long>(row.frames), *low, *high);
      if (name != "start-up" && name != "between programs" && row.frames >= 10)
        worst = std::max(worst, *low);
    }
    std::printf("show %.1f s in %.2f-%.2f s of host CPU: %.1f-%.1f x real time\n", showSeconds,
                bestCpu, worstCpu, showSeconds / worstCpu, showSeconds / bestCpu);
    state.counters["worst_ms_per_frame"] = worst;
    state.counters["show_s_per_cpu_s"] = showSeconds / bestCpu;
  }
}

BENCHMARK(wholeShowPerSlot)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
