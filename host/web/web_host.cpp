// The host side of a run in the browser: Host::create of the web build. The
// machine runs its one clock in every mode; this host shows the frames on
// the page's canvas, sends the sound to Web Audio, feeds the page's keys
// and the key script to the keyboard, and gives the browser its turn:
//  - a realtime page is paced (host/web/web_pacer.h): the browser has its
//    turn while virtual time is ahead of the sound being heard (or of the
//    page's clock), and keys pressed meanwhile enter at the start of the
//    next display frame, as in the window;
//  - a deterministic page (headless: unpaced) runs as fast as it can,
//    yielding every few tens of milliseconds so the page stays alive, and
//    writes the frame log into the page.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/capture.h"
#include "host/chapters.h"
#include "host/host.h"
#include "host/key_script.h"
#include "host/machine_keys.h"
#include "host/rgb_frame.h"
#include "host/seeking.h"
#include "host/trace_file.h"
#include "host/web/dom_keys.h"
#include "host/web/page_bridge.h"
#include "host/web/web_pacer.h"

namespace host {
namespace {

using web::pageNowMs;

// A deterministic run gives the browser its turn this often, and draws the
// picture at most this often.
constexpr double kYieldEveryMs = 40;
constexpr double kDeterministicDrawEveryMs = 100;
// Frame log lines go to the page in batches.
constexpr size_t kLogBatch = 256;
// A realtime page draws at most this often (a burst of frames after a
// stall shows its last).
constexpr double kMinPresentMs = 8;
// Storage is written back this often while a realtime page runs.
constexpr double kSyncEveryMs = 3000;

// Keys of the key script, and of the page: those are taken from the page
// whenever the browser had its turn and enter the machine at the start of
// the next display frame, so a run sees them exactly where a replay of the
// same keys would.
class PageInput : public pc::Machine::Input {
 public:
  PageInput(pc::Machine& machine, std::vector<KeyItem> items, bool live)
      : machine_(machine), keys_(machine), script_(std::move(items), keys_), live_(live) {}
  pc::Time nextEvent(pc::Time now) const override {
    pc::Time next = script_.nextEvent(now);
    if (!pending_.empty()) next = std::min(next, std::max(now + 1, due_));
    return next;
  }
  void advanceTo(pc::Time t) override {
    if (!pending_.empty() && t >= due_) {
      for (const auto& [key, down] : pending_) {
        if (down)
          keys_.press(key);
        else
          keys_.release(key);
      }
      pending_.clear();
    }
    script_.advanceTo(t);
  }
  // A live page can always type more; a headless one has only its script.
  bool exhausted() const override { return !live_ && script_.exhausted(); }
  void takePageKeys() {
    std::string code;
    bool down = false;
    while (web::pageTakeKey(code, down)) {
      KeyCode key;
      if (!web::pcKeyForDomCode(code, key)) continue;
      if (pending_.empty()) due_ = frameStart(machine_.frameNumber() + 1);
      pending_.emplace_back(key, down);
    }
  }

 private:
  pc::Machine& machine_;
  MachineKeys keys_;
  KeyScriptInput script_;
  bool live_;
  std::vector<std::pair<KeyCode, bool>> pending_;
  pc::Time due_ = 0;
};

class WebHost : public Host, pc::FrameSink, pc::SoundSink, pc::TraceSink {
 public:
  explicit WebHost(HostOptions options) : options_(std::move(options)) {}
  ~WebHost() override { finish(); }

  bool open(std::string& error) {
    finished_ = true;
    if (!parseKeyScript(options_.keyScript, keyItems_, error)) return false;
    if (options_.png.kind != PngSelection::Kind::None) {
      error = "--png: PNG frames are not written in the browser";
      return false;
    }
    if (!options_.videoFile.empty()) {
      error = "--video: the browser has no video encoder";
      return false;
    }
    // The frame log goes into the page, headed as frames.tsv is.
    if (!options_.recordDir.empty()) log_ = std::string(kFrameLogHeader) + "\n";
    if (!options_.traceFile.empty()) {
      trace_.emplace();
      if (!trace_->open(options_.traceFile, error)) return false;
    }
    if (options_.start) seeker_.seekTo(*options_.start);
    finished_ = false;
    return true;
  }

  void attach(pc::Machine& machine) override {
    machine_ = &machine;
    input_.emplace(machine, keyItems_, !options_.headless);
    machine.setFrameSink(this);
    machine.setSoundSink(this);
    // The trace feeds the chapters (and the --trace file when there is one).
    machine.setTraceSink(this);
    machine.setInput(&*input_);
    if (options_.paced) {
      pacer_.emplace(machine, audioClock_, [this] {
        input_->takePageKeys();
        if (pageNowMs() - lastSyncMs_ >= kSyncEveryMs) {
          web::pageSyncStorage();
          lastSyncMs_ = pageNowMs();
        }
      });
      // A --start runs unpaced until its target.
      if (!seeker_.active()) machine.setPacer(&*pacer_);
    }
    lastYieldMs_ = lastSyncMs_ = pageNowMs();
  }

  // The page has no status line, restarts no run (a seek back would need
  // one) and writes no output that can fail but the trace in its memory.
  void endStatusLine() override {}
  bool startReached() const override { return !seeker_.active(); }
  bool restartRequested() override { return false; }
  bool outputFailed() const override { return false; }

  // ---- trace
  void line(const std::string& json) override {
    chapters_.traceLine(json);
    if (trace_) trace_->line(json);
  }

  void finish() override {
    if (finished_) return;
    finished_ = true;
    flushLog();
    std::string error;
    if (trace_ && !trace_->close(error)) std::fprintf(stderr, "lumenf: %s\n", error.c_str());
    web::pageSyncStorage();
  }

  // ---- frames
  void frame(const pc::FrameInfo& info) override {
    chapters_.frame(info);
    if (seeker_.reached(info, chapters_.table()) && pacer_) {
      // Sound starts again from here, and the pacing with it.
      if (rate_ > 0) audioClock_.start(info.time, rate_);
      machine_->setPacer(&*pacer_);
    }
    // Nothing is shown or logged while seeking; the page keeps its turns.
    if (seeker_.active()) {
      skipped_ = true;
      if (pageNowMs() - lastYieldMs_ >= kYieldEveryMs) {
        web::pageYield(0);
        lastYieldMs_ = pageNowMs();
      }
      return;
    }
    if (skipped_) {
      // The first frame shown after a seek is new to the page.
      skipped_ = false;
      haveHashes_ = drawn_ = false;
    }
    if (!options_.recordDir.empty()) {
      if (!info.repeat || !haveHashes_) lastHashes_ = frameHashes(info);
      haveHashes_ = true;
      log_ += frameLogLine(info, lastHashes_);
      log_ += '\n';
      if (++logLines_ >= kLogBatch) flushLog();
    }
    ++frames_;
    if (options_.maxFrames && frames_ >= options_.maxFrames && !quitAsked_) {
      quitAsked_ = true;
      machine_->requestQuit(0);
    }
    double now = pageNowMs();
    double interval = pacer_ ? kMinPresentMs : kDeterministicDrawEveryMs;
    if (now - lastDrawMs_ >= interval) {
      draw(info, now);
    } else if (!info.repeat) {
      // Not shown: the canvas is behind until a later frame is drawn (a
      // repeat of this one included).
      stale_ = true;
    }
    if (pacer_) return;
    if (now - lastYieldMs_ >= kYieldEveryMs) {
      flushLog();
      web::pageYield(0);
      lastYieldMs_ = pageNowMs();
    }
  }

  // ---- sound
  void configure(int rate, int channels) override {
    if (!options_.paced) return;
    web::pageAudioConfigure(rate, channels);
    rate_ = rate;
    // The player's stream starts where it configures the sound.
    audioClock_.start(machine_ ? machine_->now() : 0, rate);
  }
  void write(const int16_t* samples, size_t frames) override {
    if (!options_.paced || frames == 0 || seeker_.active()) return;
    web::pageAudioWrite(samples, frames);
    audioClock_.wrote(frames);
  }

 private:
  void draw(const pc::FrameInfo& info, double now) {
    lastDrawMs_ = now;
    if (!info.pixels || !info.dac || info.width <= 0 || info.height <= 0) return;
    // A repeat shows what the canvas has, unless that frame was skipped.
    if (info.repeat && drawn_ && !stale_) return;
    drawn_ = true;
    stale_ = false;
    scaleToRgb24(info, info.width, info.height, rgb_);
    size_t n = size_t(info.width) * size_t(info.height);
    rgba_.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
      rgba_[i * 4 + 0] = rgb_[i * 3 + 0];
      rgba_[i * 4 + 1] = rgb_[i * 3 + 1];
      rgba_[i * 4 + 2] = rgb_[i * 3 + 2];
      rgba_[i * 4 + 3] = 255;
    }
    web::pagePresent(rgba_.data(), info.width, info.height, info.number);
  }

  void flushLog() {
    if (log_.empty()) return;
    web::pageFrameLog(log_);
    log_.clear();
    logLines_ = 0;
  }

  HostOptions options_;
  std::vector<KeyItem> keyItems_;
  pc::Machine* machine_ = nullptr;
  std::optional<TraceFile> trace_;
  ChapterTracker chapters_;
  Seeker seeker_;
  bool skipped_ = false;
  int rate_ = 0;
  std::optional<PageInput> input_;
  web::PageAudioClock audioClock_;
  std::optional<web::WebPacer> pacer_;
  uint64_t frames_ = 0;
  bool quitAsked_ = false;
  bool finished_ = false;
  std::string log_;
  size_t logLines_ = 0;
  FrameHashes lastHashes_;
  bool haveHashes_ = false;
  std::vector<uint8_t> rgb_, rgba_;
  bool drawn_ = false;
  bool stale_ = false;  // a frame since the last one drawn was not shown
  double lastDrawMs_ = -1e9, lastYieldMs_ = 0, lastSyncMs_ = 0;
};

}  // namespace

std::unique_ptr<Host> Host::create(const HostOptions& options, std::string& error) {
  auto host = std::make_unique<WebHost>(options);
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace host
