// The host wired to a real machine: options that cannot be honoured, the
// frame and sound sinks it installs, --frames, key scripts through the
// keyboard controller and the BIOS, and the video with its sound track.
#include "host/host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/capture.h"
#include "host/child_process.h"
#include "host/key_script.h"
#include "pc/machine.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Each test gets its own machine over three empty folders, and one 320 by 400 picture whose pixel
// and DAC bytes are held here. A FrameInfo only points at those bytes, so they have to live as
// long as a sink may read them.
struct HostRun : ::testing::Test {
  fs::path dir;
  std::unique_ptr<pc::Machine> machine;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 400, 7);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768, 21);

  // The folder name holds the test name and the process id, so tests run in parallel processes do
  // not share files. The first remove_all clears what a process with the same id may have left.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lumenf-hostrun-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    for (const char* sub : {"game", "user", "c"}) fs::create_directories(dir / sub);
    pc::MachineConfig config;
    config.folders = {(dir / "game").string(), (dir / "user").string(), (dir / "c").string()};
    machine = std::make_unique<pc::Machine>(config);
  }
  // The machine goes first, while its folders still exist. A test's Host is a local of the test
  // body and is therefore already gone.
  void TearDown() override {
    machine.reset();
    fs::remove_all(dir);
  }
  // The defaults already mean no window and no pacing; switching progress off keeps the test
  // output readable.
  HostOptions headless() {
    HostOptions o;
    o.progress = false;
    return o;
  }
  // Describes display frame n, stamped 400 * 800 * 40 = 12,800,000 ns (12.8 ms) after its start.
  // The picture is whatever `pixels` and `dac` hold when the sink reads them, so a test changes
  // the picture by refilling the vectors.
  pc::FrameInfo frame(uint64_t n) {
    pc::FrameInfo info;
    info.number = n;
    info.time = frameStart(n) + 400 * 800 * 40;
    info.program = "testpic.exe";
    info.width = 320;
    info.height = 400;
    info.pixels = pixels.data();
    info.dac = dac.data();
    return info;
  }
};

// Each case starts from options that work and spoils one of them. The message has to mention the
// offending value or option, so that a refusal for another reason does not pass.
TEST_F(HostRun, OptionsThatCannotBeHonouredAreRefused) {
  fs::create_directories(dir / "plain");
  // A plain file stands where a parent folder would be needed, so creating "rec" below it fails
  // even for a user whom no permission stops. The temporary stream closes at the end of this
  // statement, which puts the file on disk.
  std::ofstream(dir / "plain" / "file") << "x";
  struct Case {
    const char* what;
    HostOptions options;
    std::string mentions;
  };
  HostOptions badKeys = headless();
  // The bad name sits between two others, so the message has to pick out the right item.
  badKeys.keyScript = "enter,jump,esc";
  HostOptions pngWithoutRecord = headless();
  PngSelection all;
  all.kind = PngSelection::Kind::All;
  pngWithoutRecord.png = all;
  HostOptions badRecord = headless();
  badRecord.recordDir = (dir / "plain" / "file" / "rec").string();
  HostOptions badVideo = headless();
  badVideo.videoFile = (dir / "missing" / "show.mp4").string();
  HostOptions badTrace = headless();
  badTrace.traceFile = (dir / "missing" / "trace.jsonl").string();
  const Case cases[] = {
      {"key script", badKeys, "\"jump\""},
      {"png without record", pngWithoutRecord, "--record"},
      {"record folder", badRecord, badRecord.recordDir},
      {"trace file", badTrace, badTrace.traceFile},
      {"video file", badVideo, badVideo.videoFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(Host::create(c.options, error), nullptr);
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST_F(HostRun, VideoWithoutFfmpegIsRefused) {
  const char* old = std::getenv("PATH");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  // PATH points at an empty folder only while create runs. It is put back before the checks, so a
  // failing one cannot leave it changed for later tests.
  fs::create_directories(dir / "empty");
  ::setenv("PATH", (dir / "empty").c_str(), 1);
  HostOptions o = headless();
  o.videoFile = (dir / "out.mp4").string();
  std::string error;
  auto h = Host::create(o, error);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(h, nullptr);
  EXPECT_NE(error.find("ffmpeg"), std::string::npos) << error;
  // A refused video must not leave its partial file behind.
  EXPECT_FALSE(fs::exists(o.videoFile + ".part.mkv"));
}

TEST_F(HostRun, FramesStopTheRunAfterTheLimit) {
  HostOptions o = headless();
  o.recordDir = (dir / "rec").string();
  // The limit counts frames, while numbering starts at 0: frames 0 and 1 leave the machine running
  // and frame 2, the third, asks it to quit.
  o.maxFrames = 3;
  std::string error;
  auto h = Host::create(o, error);
  ASSERT_NE(h, nullptr) << error;
  h->attach(*machine);
  for (uint64_t n = 0; n < 2; ++n) machine->frameSink()->frame(frame(n));
  EXPECT_FALSE(machine->quitRequested());
  machine->frameSink()->frame(frame(2));
  EXPECT_TRUE(machine->quitRequested());
  h->finish();
  // The second call checks that finish() can be repeated; the line count below would show a log
  // written twice.
  h->finish();
  std::ifstream log(dir / "rec" / "frames.tsv");
  std::string line;
  int lines = 0;
  while (std::getline(log, line)) ++lines;
  EXPECT_EQ(lines, 4);  // header and three frames
  // No sound was sent in this run, yet the recording still has its WAV file.
  EXPECT_TRUE(fs::exists(dir / "rec" / "audio.wav"));
}

TEST_F(HostRun, TraceLinesAreInTheFileAsTheyHappen) {
  HostOptions o = headless();
  o.traceFile = (dir / "trace.jsonl").string();
  std::string error;
  auto h = Host::create(o, error);
  ASSERT_NE(h, nullptr) << error;
  h->attach(*machine);
  machine->trace("start", {{"program", std::string("testpic.exe")}, {"args", std::string("")}});
  // Opens the file anew each time, so it sees only what has really left the host's buffers.
  auto read = [&] {
    std::ifstream in(o.traceFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Readable before the run ends (a run may end abruptly).
  std::string first = "{\"frame\":0,\"t_us\":" + std::to_string(machine->now() / 1000) +
                      ",\"event\":\"start\",\"program\":\"testpic.exe\",\"args\":\"\"}\n";
  EXPECT_EQ(read(), first);
  machine->trace("exit", {{"status", int64_t(0)}});
  // finish() has to come before the second read, since it adds the closing event: start, exit and
  // end make three lines.
  h->finish();
  std::string text = read();
  // The host's own last event: what it could not keep up with.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_NE(text.find("\"event\":\"exit\",\"status\":0}\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"event\":\"end\",\"dropped_frames\":0,\"underruns\":0,\"resyncs\":0}\n"),
            std::string::npos)
      << text;
}

// int 16h 01h: the key waiting, or 0.
uint16_t peekKey(pc::Machine& m) {
  // Function 01h reports through the zero flag and leaves the key in the BIOS buffer. The caller
  // has to take it with function 00h, or the next peek returns the same key.
  pc::Regs r;
  r.setAh(0x01);
  m.interrupt(0x16, r);
  return r.zero ? 0 : r.ax();
}

TEST_F(HostRun, ScriptedKeysReachTheBiosInOrder) {
  HostOptions o = headless();
  // Three taps make six actions. Each one after the first waits until the program has taken the
  // previous one and kKeyGap has passed.
  o.keyScript = "a,up,kp5";
  std::string error;
  auto h = Host::create(o, error);
  ASSERT_NE(h, nullptr) << error;
  h->attach(*machine);
  std::vector<uint8_t> scans;
  // A program that reads the keyboard once a frame for two seconds.
  for (int i = 0; i < 140 && scans.size() < 3; ++i) {
    // One pass lets 14 ms of machine time go by, about one 70 Hz frame; 140 passes make 1.96
    // seconds.
    pc::Time until = machine->now() + 14 * pc::kMillisecond;
    while (machine->now() < until) machine->idle();
    // Function 00h waits when no key is there, so it is called only after a peek has found one.
    if (peekKey(*machine)) {
      pc::Regs r;
      r.setAh(0x00);
      machine->interrupt(0x16, r);
      scans.push_back(r.ah());
    }
  }
  EXPECT_EQ(scans, (std::vector<uint8_t>{0x1E, 0x48, 0x4C}));
  // The last release follows the gap after its press.
  pc::Time until = machine->now() + 2 * kKeyGap;
  while (machine->now() < until) machine->idle();
  // The script is exhausted only once the release of the last tap has been sent, not when its
  // press has been read.
  EXPECT_TRUE(machine->input()->exhausted());
  h->finish();
}

TEST_F(HostRun, ScriptedKeysSendSetOneBytesWithE0ForTheGreyKeys) {
  HostOptions o = headless();
  // In set one a release is the press code plus 80h, so 48h becomes C8h. The grey keys put E0h
  // before both, giving 4 bytes for up, 2 for kp5 and 4 for the separate press and release of del.
  o.keyScript = "up,kp5,+del,-del";
  std::string error;
  auto h = Host::create(o, error);
  ASSERT_NE(h, nullptr) << error;
  // IRQ1 masked: the program reads the controller itself, as a handler of
  // its own would.
  machine->outb(0x21, uint8_t(machine->inb(0x21) | 0x02));
  h->attach(*machine);
  std::vector<uint8_t> bytes;
  // The bound makes a lost byte end as a mismatch below instead of an endless loop.
  for (int i = 0; i < 20000 && bytes.size() < 10; ++i) {
    machine->idle();
    // Bit 0 of port 64h says that a byte is waiting. Reading port 60h without that check could
    // collect an old byte again.
    if (machine->inb(0x64) & 0x01) bytes.push_back(machine->inb(0x60));
  }
  EXPECT_EQ(bytes,
            (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x4C, 0xCC, 0xE0, 0x53, 0xE0, 0xD3}));
  EXPECT_TRUE(machine->input()->exhausted());
  h->finish();
}

TEST_F(HostRun, VideoCarriesFramesAndSound) {
  if (findOnPath("ffmpeg").empty() || findOnPath("ffprobe").empty()) {
    GTEST_SKIP() << "ffmpeg/ffprobe not installed";
  }
  HostOptions o = headless();
  o.videoFile = (dir / "show.mkv").string();
  std::string error;
  auto h = Host::create(o, error);
  ASSERT_NE(h, nullptr) << error;
  h->attach(*machine);
  pc::SoundSink* sound = machine->soundSink();
  sound->configure(22050, 2);
  // 22050 samples a second at 70 frames a second make 315 per frame, and two channels double the
  // array.
  std::vector<int16_t> tone(2 * 315);
  // i / 2 is the same for the left and right sample of a pair, so both channels carry one square
  // wave: 25 samples high and 25 low, or 441 Hz.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t((i / 2) % 50 < 25 ? 8000 : -8000);
  // 35 frames with 315 samples each give 11025 samples, exactly half a second of sound.
  for (uint64_t n = 0; n < 35; ++n) {
    for (auto& p : pixels) p = uint8_t(n);
    machine->frameSink()->frame(frame(n));
    sound->write(tone.data(), 315);
  }
  h->finish();
  ASSERT_TRUE(fs::exists(o.videoFile));
  // The dot at the end of the searched text matters: the finished show.mkv does not match, but a
  // temporary name made by adding a suffix to it does.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find("show.mkv."), std::string::npos)
        << "temporary files are removed: " << entry.path();
  EXPECT_FALSE(fs::exists(o.videoFile + ".audio.wav"));
  // ffprobe lists the streams into a file (its -o option).
  fs::path listing = dir / "streams.txt";
  ChildProcess probe;
  // With these options ffprobe writes one line per stream without a section name, such as
  // "video,1280,960".
  std::vector<std::string> args = {findOnPath("ffprobe"),
                                   "-v",
                                   "error",
                                   "-show_entries",
                                   "stream=codec_type,width,height",
                                   "-of",
                                   "csv=p=0",
                                   "-o",
                                   listing.string(),
                                   o.videoFile};
  ASSERT_TRUE(startChild(args, false, probe, error)) << error;
  // The listing is complete only when ffprobe has ended, so the wait comes before the read.
  ASSERT_TRUE(waitChild(probe, error)) << error;
  std::ifstream in(listing);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The 320 by 400 frame is stretched 4 times across and 2.4 times down, which gives a 4:3
  // picture.
  EXPECT_NE(text.find("video,1280,960"), std::string::npos) << "the default size" << text;
  EXPECT_NE(text.find("audio"), std::string::npos) << text;
}

}  // namespace
}  // namespace host
