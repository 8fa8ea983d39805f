// Whole deterministic runs of the show against stored hashes: the first
// 6000 frames (frames.tsv, audio.wav, trace.jsonl) and the whole show (its
// WAV and trace, and the credits' lines of frames.tsv). A change that claims
// to keep the show as it was must leave every value as it is.
//
// A change of the show on purpose (the cost model, an effect) regenerates
// the values: tools/update-show-hashes.sh, which runs these tests with
// LUMENF_UPDATE_SHOW_HASHES=1 so that they write tests/show_hashes.txt and
// print what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "host/fnv_hash.h"
#include "tests/lumenf_process.h"

namespace wholerun {
namespace {
namespace fs = std::filesystem;

fs::path storedFile() {
  const char* source = std::getenv("LUMENF_SOURCE_DIR");
  return fs::path(source ? source : ".") / "tests" / "show_hashes.txt";
}

bool updating() {
  const char* v = std::getenv("LUMENF_UPDATE_SHOW_HASHES");
  return v && *v && std::string(v) != "0";
}

// "name hash" lines; # starts a comment.
std::map<std::string, std::string> readStored() {
  std::map<std::string, std::string> values;
  std::ifstream in(storedFile());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, value;
    if (fields >> name >> value) values[name] = value;
  }
  return values;
}

void writeStored(const std::map<std::string, std::string>& values) {
  std::ofstream out(storedFile(), std::ios::trunc);
  out << "# FNV-1a 64 of whole deterministic runs (tests/show_hashes_test.cpp).\n"
         "# Regenerate with tools/update-show-hashes.sh after a change of the show on purpose.\n";
  for (const auto& [name, value] : values) out << name << " " << value << "\n";
}

std::string hashOf(const std::string& bytes) {
  return host::hex64(host::fnv1a64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The frames.tsv lines of one program.
std::string linesOf(const std::string& log, const std::string& program) {
  std::istringstream in(log);
  std::string line, out;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string frame, time, name;
    if (fields >> frame >> time >> name && name == program) out += line + "\n";
  }
  return out;
}

struct ShowRun {
  RunResult result;
  std::string frames, audio, trace;
};

// The show as `--autoplay --headless --record` runs it, after `frames`
// frames (0: to its end).
ShowRun runShow(uint64_t frames) {
  ShowRun run;
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  args[1] = (fs::path(lumenfPath()).parent_path() / "game").string();
  args.insert(args.end(), {"--headless", "--autoplay", "--record", scratch.path("out").string(),
                           "--trace", scratch.path("out/trace.jsonl").string()});
  if (frames) args.insert(args.end(), {"--frames", std::to_string(frames)});
  run.result = runLumenf(args, scratch);
  run.frames = readFile(scratch.path("out/frames.tsv"));
  run.audio = readFile(scratch.path("out/audio.wav"));
  run.trace = readFile(scratch.path("out/trace.jsonl"));
  return run;
}

// Compares (or, updating, stores) the named values.
void check(const std::map<std::string, std::string>& got) {
  std::map<std::string, std::string> stored = readStored();
  if (updating()) {
    for (const auto& [name, value] : got) {
      if (stored[name] != value)
        std::printf("%s %s (was %s)\n", name.c_str(), value.c_str(),
                    stored[name].empty() ? "not stored" : stored[name].c_str());
      stored[name] = value;
    }
    writeStored(stored);
    return;
  }
  for (const auto& [name, value] : got) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(stored.count(name)) << "no stored value in " << storedFile();
    EXPECT_EQ(value, stored[name]) << "the run differs from the stored one; if the show changed "
                                      "on purpose, run tools/update-show-hashes.sh";
  }
}

#define REQUIRE_SHOW()                                                                      \
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)"; \
  if (!fs::exists(fs::path(lumenfPath()).parent_path() / "game" / "lumenf.exe"))            \
  GTEST_SKIP() << "the game folder is not built"

TEST(WholeRunHashes, FirstSixThousandFramesAreTheStoredOnes) {
  REQUIRE_SHOW();
  ShowRun run = runShow(6000);
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  // The header and 6000 frames.
  ASSERT_EQ(std::count(run.frames.begin(), run.frames.end(), '\n'), 6001);
  check({{"first6000.frames.tsv", hashOf(run.frames)},
         {"first6000.audio.wav", hashOf(run.audio)},
         {"first6000.trace.jsonl", hashOf(run.trace)}});
}

TEST(WholeRunHashes, WholeShowAndItsCreditsAreTheStoredOnes) {
  REQUIRE_SHOW();
  ShowRun run = runShow(0);
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string credits = linesOf(run.frames, "lumenf.005");
  ASSERT_FALSE(credits.empty()) << "the run never reached the credits";
  check({{"show.credits.frames.tsv", hashOf(credits)},
         {"show.frames.tsv", hashOf(run.frames)},
         {"show.audio.wav", hashOf(run.audio)},
         {"show.trace.jsonl", hashOf(run.trace)}});
}

}  // namespace
}  // namespace wholerun
