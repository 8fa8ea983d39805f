// The show run from lumenf.exe with the real player and MAIN2.MOD, headless:
// the melt starts the music, the dots end on mark 0, the shatter's picture
// fades into the landscape, the flight stays clear of the hills, mark 6
// fades it to black, and Space in the flight jumps the music.
//
// Three runs: lumenf.exe -- x through the intro into the shatter; the player
// alone on the same configuration without the intro's line, through the
// landscape without keys; and a short one that presses Space in the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "tests/captured_png.h"
#include "tests/lumenf_process.h"

namespace wholerun {
namespace {
namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Enough display frames for the main part to reach the end of the landscape
// (it starts right away when no intro runs first).
constexpr int kThroughTheLandscape = 6000;

uint64_t fnv1a(const uint8_t* bytes, size_t size) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// One line of the trace, with its integer and string fields found by name.
struct Event {
  std::string line;
  std::optional<int64_t> number(const std::string& field) const {
    std::string key = "\"" + field + "\":";
    size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    return std::stoll(line.substr(at + key.size()));
  }
  int64_t frame() const { return number("frame").value_or(-1); }
  bool has(const std::string& text) const { return line.find(text) != std::string::npos; }
};

std::vector<Event> events(const std::string& trace) {
  std::vector<Event> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) out.push_back({line});
  return out;
}

// Index of the first event at or after `from` that contains every text.
size_t find(const std::vector<Event>& ev, std::initializer_list<const char*> texts,
            size_t from = 0) {
  for (size_t i = from; i < ev.size(); ++i) {
    bool all = true;
    for (const char* t : texts) all = all && ev[i].has(t);
    if (all) return i;
  }
  return ev.size();
}

struct FrameRow {
  int64_t frame;
  uint64_t pixels, dac;
};

std::vector<FrameRow> frameRows(const std::string& tsv) {
  std::vector<FrameRow> rows;
  std::istringstream in(tsv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream cols(line);
    std::string frame, time, program, pixels, dac;
    cols >> frame >> time >> program >> pixels >> dac;
    rows.push_back(
        {std::stoll(frame), std::stoull(pixels, nullptr, 16), std::stoull(dac, nullptr, 16)});
  }
  return rows;
}

fs::path gameFolder() { return fs::path(lumenfPath()).parent_path() / "game"; }

// The main part needs this many frames to get through the shatter.
constexpr int kThroughTheShatter = 1400;

// The player's run without keys: the main part from its first frame under
// the player, with MAIN2.MOD, through the landscape: trace, frame log and
// every 16th frame as PNG.
struct PlayerRun {
  std::unique_ptr<Scratch> scratch;
  RunResult result;
  std::vector<Event> trace;
  std::vector<FrameRow> frames;
  Bytes landPalette;
  static constexpr int kPngEvery = 16;
};

size_t mainStart(const std::vector<Event>& ev) {
  return find(ev, {"\"event\":\"start\"", "\"program\":\"lumenf.004\""});
}

// lumenf.exe -- x until the main part has had `frames`; the intro before it
// is as long as it is, so a run that stopped too early is repeated.
RunResult runFromLauncher(const Scratch& scratch, int frames, std::vector<Event>& trace) {
  RunResult r;
  int limit = 4600 + frames;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::vector<std::string> args = scratch.folderOptions();
    args[1] = gameFolder().string();
    args.insert(args.end(), {"--headless", "--autoplay", "--frames", std::to_string(limit),
                             "--trace", scratch.path("launcher.jsonl").string(), "--", "x"});
    r = runLumenf(args, scratch);
    trace = events(readFile(scratch.path("launcher.jsonl")));
    size_t start = mainStart(trace);
    if (start == trace.size() || trace[start].frame() + frames <= limit) break;
    limit = int(trace[start].frame()) + frames;
  }
  return r;
}

// The player with the main part's and the credits' lines of the response
// file in `scratch`'s C: folder.
RunResult runMainWithPlayer(const Scratch& scratch, int frames,
                            const std::vector<std::string>& extra, std::vector<Event>& trace) {
  std::vector<std::string> args = scratch.folderOptions();
  args[1] = gameFolder().string();
  fs::remove_all(scratch.path("out"));
  args.insert(args.end(), {"--headless", "--frames", std::to_string(frames), "--trace",
                           scratch.path("trace.jsonl").string()});
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"--program", "lumenf.002", "--", "@c:\\lumenf.mxo"});
  RunResult r = runLumenf(args, scratch);
  trace = events(readFile(scratch.path("trace.jsonl")));
  return r;
}

// Copies the configuration of `from` into `to`, without the intro's line.
void copyConfigurationWithoutIntro(const Scratch& from, const Scratch& to) {
  for (const auto& e : fs::directory_iterator(from.path("c"))) {
    std::string name = e.path().filename().string(), text = readFile(e.path());
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "LUMENF.MXO") {
      std::string kept;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);)
        if (line.find("lumenf.003") == std::string::npos) kept += line + "\n";
      text = kept;
    }
    std::ofstream(to.path("c") / name, std::ios::binary) << text;
  }
}

bool haveTheGame() { return !lumenfPath().empty() && fs::exists(gameFolder() / "lumenf.exe"); }

#define REQUIRE_GAME() \
  if (!haveTheGame()) GTEST_SKIP() << "build/lumenf or the game folder is not built"

// The configuration --autoplay writes (the launcher's first frame is enough),
// in `scratch`'s C: folder without the intro's line: the player then starts
// the main part at once, which keeps the runs short.
void configure(const Scratch& scratch) {
  Scratch first;
  std::vector<std::string> args = first.folderOptions();
  args[1] = gameFolder().string();
  args.insert(args.end(), {"--headless", "--autoplay", "--frames", "1", "--", "x"});
  runLumenf(args, first);
  copyConfigurationWithoutIntro(first, scratch);
}

const PlayerRun& playerRun() {
  static PlayerRun run = [] {
    PlayerRun s;
    s.scratch = std::make_unique<Scratch>();
    configure(*s.scratch);
    s.result = runMainWithPlayer(*s.scratch, kThroughTheLandscape,
                                 {"--record", s.scratch->path("out").string(), "--png",
                                  "every:" + std::to_string(PlayerRun::kPngEvery)},
                                 s.trace);
    s.frames = frameRows(readFile(s.scratch->path("out/frames.tsv")));
    runLumenf({"archive", "extract", (gameFolder() / "lumenf.exe").string(), "LAND.PAL",
               s.scratch->path("data").string()},
              *s.scratch);
    std::string pal = readFile(s.scratch->path("data/LAND.PAL"));
    s.landPalette.assign(pal.begin(), pal.end());
    return s;
  }();
  return run;
}

const FrameRow* rowAt(const std::vector<FrameRow>& rows, int64_t frame) {
  for (const auto& r : rows)
    if (r.frame == frame) return &r;
  return nullptr;
}

// lumenf.exe -- x with the configuration --autoplay writes, through the
// intro into the main part's first three slots.
TEST(ShowRun, FromTheLauncherTheMeltStartsTheMusicAndTheDotsEndOnMark0WithoutAJump) {
  REQUIRE_GAME();
  Scratch scratch;
  std::vector<Event> ev;
  RunResult r = runFromLauncher(scratch, kThroughTheShatter, ev);
  ASSERT_EQ(r.status, 0) << r.err;
  // No jump in a run without keys.
  for (const auto& e : ev) EXPECT_FALSE(e.has("\"event\":\"jump\"")) << e.line;
  size_t main = mainStart(ev);
  ASSERT_LT(main, ev.size()) << "the main part did not start";
  EXPECT_LT(find(ev, {"\"event\":\"start\"", "\"program\":\"lumenf.002\""}), main)
      << "the main part did not run under the player";
  size_t melt = find(ev, {"\"event\":\"slot\"", "\"number\":1,"}, main);
  size_t dots = find(ev, {"\"event\":\"slot\"", "\"number\":2,"}, main);
  size_t shatter = find(ev, {"\"event\":\"slot\"", "\"number\":3,"}, main);
  ASSERT_LT(melt, dots);
  ASSERT_LT(dots, shatter);
  ASSERT_LT(shatter, ev.size());
  // Command 3 (the main part's music from its start) comes from the melt
  // and from nothing before it in the main part.
  size_t play = find(ev, {"\"event\":\"command\"", "\"n\":3,", "\"source\":\"player\""}, main);
  EXPECT_GT(play, melt);
  EXPECT_LT(play, dots);
  // The tick count restarts there: mark 0 reports ticks counted from the
  // melt, 50 a second.
  size_t mark0 = find(ev, {"\"event\":\"mark\"", "\"k\":0,"}, main);
  ASSERT_LT(mark0, ev.size());
  EXPECT_GT(mark0, dots) << "mark 0 came before the dots";
  EXPECT_LT(mark0, shatter) << "the dots ended before mark 0";
  // The dots end in the frame of the mark or the next: nothing else ended them.
  EXPECT_LE(ev[shatter].frame() - ev[mark0].frame(), 2) << ev[mark0].line << "\n"
                                                        << ev[shatter].line;
  int64_t ticks = ev[mark0].number("tick").value_or(-1);
  double expected = double(ev[mark0].frame() - ev[play].frame()) * 50 / 70.086;
  EXPECT_NEAR(double(ticks), expected, 3.0) << "ticks of 50 Hz since command 3";
}

void theShatterPictureFadesInto10_30_36AndTheLandscapeContinuesIt(const PlayerRun& run) {
  const auto& ev = run.trace;
  const auto& rows = run.frames;
  const Bytes& pal = run.landPalette;
  ASSERT_EQ(pal.size(), 768u);
  ASSERT_EQ(pal[69 * 3], 10);
  ASSERT_EQ(pal[69 * 3 + 1], 30);
  ASSERT_EQ(pal[69 * 3 + 2], 36);
  size_t slot4 = find(ev, {"\"event\":\"slot\"", "\"number\":4,"});
  ASSERT_LT(slot4, ev.size());
  int64_t s4 = ev[slot4].frame();

  Bytes teal(768);
  for (int i = 0; i < 256; ++i) teal[3 * i] = 10, teal[3 * i + 1] = 30, teal[3 * i + 2] = 36;
  uint64_t tealDac = fnv1a(teal.data(), teal.size());
  Bytes landZero = pal;
  landZero[0] = landZero[1] = landZero[2] = 0;  // the flight writes entry 0 black
  uint64_t landDac = fnv1a(pal.data(), pal.size()), landDac0 = fnv1a(landZero.data(), 768);

  // Before the fade the shatter's picture is on the screen in its own colours.
  const FrameRow* first = rowAt(rows, s4);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->dac, tealDac);
  // The fade reaches (10, 30, 36) in every entry within its 64 frames...
  int64_t tealFrame = -1;
  for (const auto& r : rows)
    if (r.frame >= s4 && r.frame <= s4 + 70 && r.dac == tealDac) {
      tealFrame = r.frame;
      break;
    }
  ASSERT_GE(tealFrame, 0) << "no frame with the whole DAC at (10, 30, 36)";
  // A fade, not a cut: the colours change from frame to frame on the way.
  int changes = 0, steps = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].frame <= s4 + 2 || rows[i].frame > tealFrame) continue;
    ++steps;
    changes += rows[i].dac != rows[i - 1].dac;
  }
  EXPECT_GE(steps, 30);
  EXPECT_GE(changes, steps - 2) << "of " << steps << " frames of the fade";
  // ...and stays there until the landscape's palette is set, whose first
  // frame shows all colour 69: the same (10, 30, 36), no flash.
  const FrameRow* handOver = nullptr;
  for (const auto& r : rows)
    if (r.frame > tealFrame && r.dac != tealDac) {
      handOver = &r;
      break;
    }
  ASSERT_NE(handOver, nullptr);
  EXPECT_LE(handOver->frame, s4 + 64 + 8);
  EXPECT_TRUE(handOver->dac == landDac || handOver->dac == landDac0)
      << "frame " << handOver->frame << " is not in LAND.PAL";
  Bytes fill200(320 * 200, 69), fill400(320 * 400, 69);
  EXPECT_TRUE(handOver->pixels == fnv1a(fill400.data(), fill400.size()) ||
              handOver->pixels == fnv1a(fill200.data(), fill200.size()))
      << "frame " << handOver->frame << " is not the plain colour 69";
}

void noCapturedFrameOfTheFlightShowsTheCameraInsideAHill(const PlayerRun& run) {
  const auto& ev = run.trace;
  const Bytes& pal = run.landPalette;
  ASSERT_EQ(pal.size(), 768u);
  size_t slot4 = find(ev, {"\"event\":\"slot\"", "\"number\":4,"});
  size_t mark6 = find(ev, {"\"event\":\"mark\"", "\"k\":6,"}, slot4);
  ASSERT_LT(mark6, ev.size());
  // The flight's pages show from about 66 frames after the slot starts.
  int64_t from = ev[slot4].frame() + 80, to = ev[mark6].frame();
  uint8_t sky[3] = {dacTo8(pal[18]), dacTo8(pal[19]), dacTo8(pal[20])};
  int checked = 0;
  double least = 1;
  int64_t leastFrame = -1;
  for (int64_t f = from; f < to; ++f) {
    if (f % PlayerRun::kPngEvery != 0) continue;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(f));
    Rgb png = readPng(run.scratch->path("out") / name);
    ASSERT_FALSE(png.rgb.empty()) << name;
    // In the upper half of the picture, some sky above the horizon and
    // more than one colour of ground below it.
    int skyPixels = 0, colours = 0;
    bool seen[1 << 15] = {};
    size_t half = size_t(png.width) * size_t(png.height / 2);
    for (size_t i = 0; i < size_t(png.width) * size_t(png.height); ++i) {
      const uint8_t* c = &png.rgb[3 * i];
      if (i < half && c[0] == sky[0] && c[1] == sky[1] && c[2] == sky[2]) ++skyPixels;
      int key = (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3);
      if (!seen[key]) seen[key] = true, ++colours;
    }
    double share = double(skyPixels) / double(half);
    if (share < least) least = share, leastFrame = f;
    EXPECT_GT(colours, 8) << name << ": a flat picture";
    ++checked;
  }
  EXPECT_GT(checked, 200) << "the flight was not recorded";
  EXPECT_GT(least, 0.05) << "frame " << leastFrame << " shows no sky";
  std::printf("[ flight   ] %d captured frames, least sky in the upper half %.2f (frame %lld)\n",
              checked, least, static_cast<long long>(leastFrame));
}

void mark6StartsTheFadeAndTheScreenIsBlack128FramesLater(const PlayerRun& run) {
  const auto& ev = run.trace;
  const auto& rows = run.frames;
  size_t slot4 = find(ev, {"\"event\":\"slot\"", "\"number\":4,"});
  size_t mark6 = find(ev, {"\"event\":\"mark\"", "\"k\":6,"}, slot4);
  size_t slot5 = find(ev, {"\"event\":\"slot\"", "\"number\":5,"}, slot4);
  ASSERT_LT(slot5, ev.size());
  ASSERT_LT(mark6, slot5) << "the landscape ended without mark 6";
  int64_t m6 = ev[mark6].frame(), end = ev[slot5].frame();
  Bytes black(768, 0);
  uint64_t blackDac = fnv1a(black.data(), 768);
  // Black means every DAC entry black, so every pixel is.
  int64_t firstBlack = -1;
  for (const auto& r : rows)
    if (r.frame >= m6 && r.frame <= end && r.dac == blackDac) {
      firstBlack = r.frame;
      break;
    }
  ASSERT_GE(firstBlack, 0) << "never black after mark 6";
  // A step every frame from the mark on, 128 of them: half of the palette
  // each, 64 steps per half, so nothing is black before the last ones.
  EXPECT_GE(firstBlack - m6, 120);
  EXPECT_LE(firstBlack - m6, 131);
  const FrameRow* halfWay = rowAt(rows, m6 + 64);
  ASSERT_NE(halfWay, nullptr);
  EXPECT_NE(halfWay->dac, blackDac);
  // The fade was not under way before the mark: the palette of the flight
  // is the same some frames before it and at it.
  const FrameRow* before = rowAt(rows, m6 - 20);
  const FrameRow* at = rowAt(rows, m6);
  ASSERT_TRUE(before && at);
  EXPECT_EQ(before->dac, at->dac);
  // The landscape ends once the fade is complete, and stays black to then.
  EXPECT_LE(end - m6, 140);
  for (const auto& r : rows) {
    if (r.frame < firstBlack || r.frame >= end) continue;
    EXPECT_EQ(r.dac, blackDac) << "frame " << r.frame;
  }
}

// One run serves these checks, as it is the longest of the suite.
TEST(ShowRun, UnderThePlayerTheShatterFadesIntoAFlightThatFadesOutOnMark6) {
  REQUIRE_GAME();
  const PlayerRun& run = playerRun();
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  ASSERT_LT(find(run.trace, {"\"event\":\"slot\"", "\"number\":5,"}), run.trace.size())
      << "the run ended before the landscape did";
  for (const auto& e : run.trace) EXPECT_FALSE(e.has("\"event\":\"jump\"")) << e.line;
  {
    SCOPED_TRACE("the fade into the landscape");
    theShatterPictureFadesInto10_30_36AndTheLandscapeContinuesIt(run);
  }
  {
    SCOPED_TRACE("the flight");
    noCapturedFrameOfTheFlightShowsTheCameraInsideAHill(run);
  }
  {
    SCOPED_TRACE("the fade-out");
    mark6StartsTheFadeAndTheScreenIsBlack128FramesLater(run);
  }
}

TEST(ShowRun, SpaceInTheFlightEndsItAndJumpsTheMusicToMark7sPlace) {
  REQUIRE_GAME();
  Scratch scratch;
  configure(scratch);
  // Where the flight starts, from a first run without keys.
  std::vector<Event> probe;
  runMainWithPlayer(scratch, 2000, {}, probe);
  size_t slot4 = find(probe, {"\"event\":\"slot\"", "\"number\":4,"});
  ASSERT_LT(slot4, probe.size()) << "no landscape in 2000 frames";
  int64_t press = probe[slot4].frame() + 400;
  std::vector<Event> ev;
  std::string keys = std::to_string(press);  // "@N:space", built in steps
  keys.insert(keys.begin(), '@');
  keys.append(":space");
  RunResult r = runMainWithPlayer(scratch, int(press + 60), {"--keys", keys}, ev);
  ASSERT_EQ(r.status, 0) << r.err;
  size_t landscape = find(ev, {"\"event\":\"slot\"", "\"number\":4,"});
  ASSERT_LT(landscape, ev.size());
  // jumpUnlessMark(7, 0x193C): mark 7 has not come, so the jump is asked
  // for and taken, once, as the flight ends...
  size_t jump = find(ev, {"\"event\":\"jump\""}, landscape);
  ASSERT_LT(jump, ev.size()) << "Space did not end the flight";
  EXPECT_EQ(find(ev, {"\"event\":\"jump\""}), jump) << "a jump before the landscape";
  EXPECT_LE(ev[jump].frame() - press, 3) << ev[jump].line;
  EXPECT_EQ(ev[jump].number("target"), 0x193C) << ev[jump].line;
  EXPECT_TRUE(ev[jump].has("\"taken\":true")) << ev[jump].line;
  EXPECT_EQ(find(ev, {"\"event\":\"jump\""}, jump + 1), ev.size());
  EXPECT_EQ(find(ev, {"\"event\":\"mark\"", "\"k\":7,"}, landscape), ev.size());
  // ...and the music goes on from there: the player polls until mark 8,
  // which the flight's music would only reach after mark 6's fade, some
  // thousands of frames after this press, and the next slot starts on it.
  size_t mark8 = find(ev, {"\"event\":\"mark\"", "\"k\":8,"}, jump);
  size_t next = find(ev, {"\"event\":\"slot\"", "\"number\":5,"}, landscape);
  ASSERT_LT(mark8, ev.size()) << "no mark 8 after the jump";
  ASSERT_LT(next, ev.size());
  EXPECT_LT(mark8, next);
  EXPECT_LE(ev[mark8].frame() - ev[jump].frame(), 50) << ev[mark8].line;
  EXPECT_LE(ev[next].frame() - ev[mark8].frame(), 1) << ev[next].line;
}

}  // namespace
}  // namespace wholerun
