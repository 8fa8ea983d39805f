// Host::create and the host that wires capture, video, window, audio
// device, key script, trace and progress line onto one machine.
#include "host/host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "host/capture.h"
#include "host/key_script.h"
#include "host/machine_keys.h"
#include "host/progress_line.h"
#include "host/run_pacer.h"
#include "host/run_summary.h"
#include "host/scan_codes.h"
#include "host/sdl_audio.h"
#include "host/sdl_window.h"
#include "host/seeking.h"
#include "host/trace_file.h"
#include "host/video_encoder.h"
#include "host/viewer.h"

namespace host {
namespace {

// Input of a run: the key script (if any) and the keys typed in the window
// (if any). A typed key becomes a script item of its own at the start of the
// next display frame, so the items of a run, written out, replay it exactly
// (a seek back starts the run again with the items before its target).
// With a window the user can always type more, so it is never exhausted.
// The window's own keys go to the viewer.
class HostInput : public pc::Machine::Input {
 public:
  HostInput(pc::Machine& machine, std::vector<KeyItem> items, SdlWindow* window, Viewer* viewer,
            std::function<void(const std::string&)> say)
      : say_(std::move(say)),
        machine_(machine),
        keys_(machine),
        script_(std::move(items), keys_),
        window_(window),
        viewer_(viewer) {}

  // The window adds no events of its own: a window run sees exactly the
  // events of a headless one.
  pc::Time nextEvent(pc::Time now) const override { return script_.nextEvent(now); }
  // At every poll point: headless, a look at the script alone.
  void advanceTo(pc::Time t) override {
    if (window_) takeWindowInput(t);
    script_.advanceTo(t);
  }
  bool exhausted() const override { return !window_ && script_.exhausted(); }
  // Every key of the run so far, in --keys syntax.
  std::string script() const {
    std::string text;
    for (const KeyItem& item : script_.items()) {
      if (!text.empty()) text += ',';
      text += item.text;
    }
    return text;
  }
  const std::vector<KeyItem>& items() const { return script_.items(); }

 private:
  std::function<void(const std::string&)> say_;
  static KeyItem windowItem(const WindowKey& k, uint64_t frame) {
    KeyItem item;
    item.action = k.press ? KeyItem::Action::Press : KeyItem::Action::Release;
    item.key = k.key;
    item.frame = frame;
    item.text = '@';
    item.text += std::to_string(frame);
    item.text += k.press ? ":+" : ":-";
    item.text += keyName(k.key);
    return item;
  }

  // Out of line, so that a headless poll point does not pay for the
  // window's part (its registers and frame) on every call.
  [[gnu::noinline]] void takeWindowInput(pc::Time t) {
    if (window_->closeRequested()) machine_.requestQuit(0);
    if (viewer_) viewer_->takeWindowKeys();
    if (say_ && window_->takeMessages(messages_)) {
      for (const std::string& m : messages_) say_(m);
      messages_.clear();
    }
    typed_.clear();
    if (window_->takeKeys(typed_)) {
      uint64_t frame = uint64_t(pc::dotsAt(t) / pc::kDotsPerFrame) + 1;
      for (const WindowKey& k : typed_) script_.append(windowItem(k, frame));
    }
  }

  pc::Machine& machine_;
  MachineKeys keys_;
  KeyScriptInput script_;
  SdlWindow* window_;
  Viewer* viewer_;
  std::vector<WindowKey> typed_;
  std::vector<std::string> messages_;
};

class HostImpl : public Host, pc::FrameSink, pc::SoundSink, pc::TraceSink {
 public:
  explicit HostImpl(HostOptions options) : options_(std::move(options)) {}
  // The machine may be gone by now (a run that unwinds): never touch it.
  ~HostImpl() override {
    machine_ = nullptr;
    finish();
  }

  bool open(std::string& error) {
    // A host that failed to open only lets its members clean up.
    finished_ = true;
    std::string script;
    if (!keyScriptText(options_.keyScript, script, error)) return false;
    if (!parseKeyScript(script, keyItems_, error)) {
      if (script != options_.keyScript) error = options_.keyScript + ": " + error;
      return false;
    }
    if (options_.png.kind != PngSelection::Kind::None && options_.recordDir.empty()) {
      error = "--png writes into the record folder: give --record DIR too";
      return false;
    }
    if (!options_.recordDir.empty()) {
      capture_.emplace();
      if (!capture_->open(options_.recordDir, options_.png, error)) return false;
      audio_.emplace((std::filesystem::path(options_.recordDir) / "audio.wav").string());
    }
    if (!options_.traceFile.empty()) {
      trace_.emplace();
      if (!trace_->open(options_.traceFile, error)) return false;
    }
    if (!options_.videoFile.empty()) {
      video_.emplace();
      if (!video_->start(options_.videoFile, options_.videoWidth, options_.videoHeight, error))
        return false;
      if (!audio_) {
        // The sound track needs a WAV; without a record folder it is a
        // temporary file beside the video.
        videoWav_ = options_.videoFile + ".audio.wav";
        audio_.emplace(videoWav_);
      }
    }
    if (!options_.headless) {
      window_.emplace();
      WindowSettings settings;
      settings.scale = options_.scale;
      settings.width = options_.windowWidth;
      settings.height = options_.windowHeight;
      settings.fullscreen = options_.fullscreen;
      if (!window_->open(settings, error)) return false;
    }
    if (options_.paced) device_.emplace();
    if (window_) {
      viewer_.emplace(*window_, device_ ? &*device_ : nullptr, seeker_, chapters_, options_.volume,
                      options_.program.empty() ? options_.showChapters : std::nullopt,
                      options_.interrupted);
    }
    if (options_.progress) {
      progress_.emplace();
      progress_->setFrameLimit(options_.maxFrames);
      if (options_.showChapters && options_.program.empty())
        progress_->setTotal(options_.showChapters->endTime);
    }
    if (options_.start) {
      seeker_.seekTo(*options_.start);
      if (progress_) progress_->setSeeking(options_.start->text);
      if (viewer_) viewer_->seekForward(*options_.start, options_.start->text);
    }
    started_ = std::chrono::steady_clock::now();
    finished_ = false;
    return true;
  }

  void attach(pc::Machine& machine) override {
    machine_ = &machine;
    input_.emplace(machine, replay_ ? std::move(*replay_) : keyItems_,
                   window_ ? &*window_ : nullptr, viewer_ ? &*viewer_ : nullptr,
                   [this](const std::string& m) { say(m); });
    replay_.reset();
    machine.setFrameSink(this);
    machine.setSoundSink(this);
    // The trace feeds the chapters (and the --trace file when there is one).
    machine.setTraceSink(this);
    // A headless run without keys has no input at all: it would only be
    // asked at every poll point to do nothing (an exhausted script is
    // treated as no input everywhere).
    machine.setInput(input_->exhausted() ? nullptr : &*input_);
    if (viewer_) {
      // The viewer paces (when the run is paced) and holds while paused.
      viewer_->attach(machine, options_.paced);
      machine.setPacer(&*viewer_);
    } else if (options_.paced) {
      pacer_.emplace(machine, device_ ? &*device_ : nullptr,
                     [&machine] { return machine.quitRequested(); });
      machine.setPacer(&*pacer_);
    }
  }

  void endStatusLine() override {
    if (progress_) progress_->finish();
  }

  // A message on its own line, after the progress line so far.
  void say(const std::string& message) {
    if (progress_) progress_->breakLine();
    std::fprintf(stderr, "lumenf: %s\n", message.c_str());
    std::fflush(stderr);
  }

  bool startReached() const override { return !seeker_.active(); }

  bool restartRequested() override {
    std::optional<uint64_t> to = viewer_ ? viewer_->takeRestart() : std::nullopt;
    if (!to) return false;
    // The new run replays what was typed before the target, then seeks there.
    replay_ = keysBefore(input_->items(), *to);
    chapters_ = ChapterTracker{};
    seeker_.cancel();
    if (*to > 0) {
      StartPoint target;
      target.kind = StartPoint::Kind::Frame;
      target.frame = *to;
      target.text = "frame " + std::to_string(*to);
      seeker_.seekTo(target);
    }
    quitAsked_ = false;
    return true;
  }

  void finish() override {
    if (finished_) return;
    finished_ = true;
    if (progress_) progress_->counters(droppedFrames(), underruns());
    endStatusLine();
    if (seeker_.active()) {
      std::fprintf(stderr, "lumenf: --start %s: the run ended at %s (frame %llu) before it\n",
                   seeker_.target().text.c_str(), clockText(chapters_.table().endTime).c_str(),
                   static_cast<unsigned long long>(chapters_.table().endFrame));
    }
    std::string error;
    auto report = [&](bool ok) {
      if (!ok) failOutput(error);
      error.clear();
    };
    if (!options_.recordDir.empty() && input_) report(writeKeys(error));
    // The last event says what the host could not keep up with.
    if (trace_) {
      trace_->line("{\"frame\":" + std::to_string(lastFrame_) +
                   ",\"t_us\":" + std::to_string(lastTime_ / pc::kMicrosecond) +
                   ",\"event\":\"end\",\"dropped_frames\":" + std::to_string(droppedFrames()) +
                   ",\"underruns\":" + std::to_string(underruns()) + ",\"resyncs\":" +
                   std::to_string(pacer_    ? pacer_->resyncs()
                                  : viewer_ ? viewer_->resyncs()
                                            : 0) +
                   ringFields() + "}");
    }
    if (capture_) report(capture_->close(error));
    if (audio_) report(audio_->close(error));
    bool videoWritten = false;
    if (video_) {
      videoWritten =
          video_->finish(audio_ ? audio_->path() : "", soundWritten_, firstSound_, error);
      report(videoWritten);
    }
    if (!videoWav_.empty()) {
      std::error_code ec;
      std::filesystem::remove(videoWav_, ec);
    }
    if (trace_) report(trace_->close(error));
    if (device_) device_->close();
    if (window_) window_->close();
    RunSummary summary;
    summary.framesShown = frames_;
    summary.runTime = std::chrono::steady_clock::now() - started_;
    summary.recordDir = options_.recordDir;
    summary.pngFrames = pngFrames_;
    summary.videoFile = videoWritten ? options_.videoFile : "";
    summary.traceFile = options_.traceFile;
    if (videoWritten) std::fprintf(stderr, "lumenf: %s\n", videoLine(summary).c_str());
    if (progress_) std::fprintf(stderr, "lumenf: %s\n", summaryLine(summary).c_str());
  }

  // ---- trace
  void line(const std::string& json) override {
    chapters_.traceLine(json);
    if (trace_) trace_->line(json);
  }

  bool outputFailed() const override { return outputFailed_; }

  // What the audio ring held while sound played (paced runs with sound).
  std::string ringFields() const {
    if (!device_ || device_->ringLeast() < 0) return {};
    return ",\"ring_min_ms\":" + std::to_string(device_->ringLeast() / pc::kMillisecond) +
           ",\"ring_max_ms\":" + std::to_string(device_->ringMost() / pc::kMillisecond);
  }

  uint64_t droppedFrames() const { return window_ ? window_->droppedFrames() : 0; }
  uint64_t underruns() const { return device_ ? device_->underruns() : 0; }

  bool writeKeys(std::string& error) {
    std::string path = (std::filesystem::path(options_.recordDir) / "keys.txt").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::string text = input_->script() + "\n";
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) error = "cannot write " + path;
    return ok;
  }

  // ---- frames
  // Pixels go only to the capture, the video and the window.
  bool needsPixels() const override { return capture_ || video_ || window_ || viewer_; }
  void frame(const pc::FrameInfo& info) override {
    chapters_.frame(info);
    if (seeker_.reached(info, chapters_.table()) && progress_) progress_->setSeeking("");
    if (progress_) {
      progress_->counters(droppedFrames(), underruns());
      progress_->frame(info);
    }
    checkOutputs();
    if (viewer_) viewer_->frame(info);
    lastFrame_ = info.number;
    lastTime_ = info.time;
    // Nothing is shown or counted while seeking.
    if (seeker_.active()) {
      skipped_ = true;
      return;
    }
    // The sinks never saw the frames skipped: the first one shown after a
    // seek is new to them even when it repeats the machine's last picture.
    pc::FrameInfo shown = info;
    if (skipped_) shown.repeat = shown.samePixels = false;
    skipped_ = false;
    if (capture_) {
      capture_->frame(shown);
      if (options_.png.wants(info.number)) ++pngFrames_;
    }
    if (video_) video_->frame(shown);
    if (window_) window_->frame(shown);
    ++frames_;
    if (options_.maxFrames && frames_ >= options_.maxFrames && machine_ && !quitAsked_) {
      quitAsked_ = true;
      machine_->requestQuit(0);
    }
  }

  // ---- sound
  void configure(int rate, int channels) override {
    channels_ = std::max(1, channels);
    if (audio_) audio_->configure(rate, channels);
    if (device_) {
      device_->configure(rate, channels);
      // The player's stream starts where it configures the sound.
      device_->startTimeline(machine_ ? machine_->now() : 0);
    }
  }
  void write(const int16_t* samples, size_t frames) override {
    if (seeker_.active()) return;
    if (!soundWritten_ && frames > 0) {
      soundWritten_ = true;
      firstSound_ = machine_ ? machine_->now() : 0;
    }
    if (audio_) audio_->write(samples, frames);
    if (device_)
      device_->write(viewer_ ? viewer_->deviceSound(samples, frames * size_t(channels_)) : samples,
                     frames);
    if (audio_) checkOutputs();
  }

 private:
  // The one place of the policy for outputs: each failure is said once, and
  // the first ends the run with its own exit status, since nothing after it
  // would be recorded.
  void failOutput(const std::string& message) {
    if (std::find(said_.begin(), said_.end(), message) != said_.end()) return;
    said_.push_back(message);
    std::fprintf(stderr, "lumenf: %s\n", message.c_str());
    std::fflush(stderr);
    if (!outputFailed_) {
      outputFailed_ = true;
      if (machine_ && !finished_) machine_->requestQuit(kExitOutputFailed);
    }
  }
  void checkOutputs() {
    if (capture_ && !capture_->firstError().empty()) failOutput(capture_->firstError());
    if (audio_ && !audio_->firstError().empty()) failOutput(audio_->firstError());
    if (trace_ && !trace_->firstError().empty()) failOutput(trace_->firstError());
    if (video_ && !video_->firstError().empty()) failOutput(video_->firstError());
  }

  HostOptions options_;
  std::vector<KeyItem> keyItems_;
  pc::Machine* machine_ = nullptr;
  std::optional<FrameCapture> capture_;
  std::optional<AudioCapture> audio_;
  std::optional<TraceFile> trace_;
  std::optional<VideoEncoder> video_;
  std::string videoWav_;
  std::optional<SdlWindow> window_;
  std::optional<SdlAudio> device_;
  std::optional<RunPacer> pacer_;
  std::optional<ProgressLine> progress_;
  std::optional<HostInput> input_;
  std::optional<std::vector<KeyItem>> replay_;  // the keys of a run started again
  std::optional<Viewer> viewer_;
  ChapterTracker chapters_;
  Seeker seeker_;
  std::chrono::steady_clock::time_point started_;
  uint64_t frames_ = 0;
  uint64_t pngFrames_ = 0;
  int channels_ = 2;
  bool skipped_ = false;  // frames were held back by a seek since the last one shown
  uint64_t lastFrame_ = 0;
  pc::Time lastTime_ = 0;
  bool quitAsked_ = false;
  bool soundWritten_ = false;
  pc::Time firstSound_ = 0;
  bool finished_ = false;
  bool outputFailed_ = false;
  std::vector<std::string> said_;
};

}  // namespace

std::unique_ptr<Host> Host::create(const HostOptions& options, std::string& error) {
  auto host = std::make_unique<HostImpl>(options);
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace host
