// Host::create and the host that wires capture, video, window, audio
// device, key script, trace and progress line onto one machine.
#include "host/host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "host/capture.h"
#include "host/key_script.h"
#include "host/machine_keys.h"
#include "host/progress_line.h"
#include "host/run_pacer.h"
#include "host/scan_codes.h"
#include "host/sdl_audio.h"
#include "host/sdl_window.h"
#include "host/trace_file.h"
#include "host/video_encoder.h"

namespace host {
namespace {

// Input of a run: the key script (if any) and the keys typed in the window
// (if any). A typed key becomes a script item of its own at the start of the
// next display frame, so the items of a run, written out, replay it exactly.
// With a window the user can always type more, so it is never exhausted.
class HostInput : public pc::Machine::Input {
 public:
  HostInput(pc::Machine& machine, std::vector<KeyItem> items, SdlWindow* window)
      : machine_(machine), keys_(machine), script_(std::move(items), keys_), window_(window) {}

  // The window adds no events of its own: a window run sees exactly the
  // events of a headless one.
  pc::Time nextEvent(pc::Time now) const override { return script_.nextEvent(now); }
  void advanceTo(pc::Time t) override {
    if (window_) {
      if (window_->closeRequested()) machine_.requestQuit(0);
      typed_.clear();
      if (window_->takeKeys(typed_)) {
        uint64_t frame = uint64_t(pc::dotsAt(t) / pc::kDotsPerFrame) + 1;
        for (const WindowKey& k : typed_) script_.append(windowItem(k, frame));
      }
    }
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

 private:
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

  pc::Machine& machine_;
  MachineKeys keys_;
  KeyScriptInput script_;
  SdlWindow* window_;
  std::vector<WindowKey> typed_;
};

class HostImpl : public Host, pc::FrameSink, pc::SoundSink {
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
      if (!video_->start(options_.videoFile, error)) return false;
      if (!audio_) {
        // The sound track needs a WAV; without a record folder it is a
        // temporary file beside the video.
        videoWav_ = options_.videoFile + ".audio.wav";
        audio_.emplace(videoWav_);
      }
    }
    if (!options_.headless) {
      window_.emplace();
      if (!window_->open(options_.smoothScaling, options_.recordDir, error)) return false;
    }
    if (options_.paced) device_.emplace();
    if (options_.progress) progress_.emplace();
    finished_ = false;
    return true;
  }

  void attach(pc::Machine& machine) override {
    machine_ = &machine;
    input_.emplace(machine, keyItems_, window_ ? &*window_ : nullptr);
    machine.setFrameSink(this);
    machine.setSoundSink(this);
    if (trace_) machine.setTraceSink(&*trace_);
    machine.setInput(&*input_);
    if (options_.paced) {
      pacer_.emplace(machine, device_ ? &*device_ : nullptr,
                     [&machine] { return machine.quitRequested(); });
      machine.setPacer(&*pacer_);
    }
  }

  void finish() override {
    if (finished_) return;
    finished_ = true;
    if (progress_) {
      progress_->counters(droppedFrames(), underruns());
      progress_->finish();
    }
    std::string error;
    auto report = [&](bool ok) {
      if (!ok) std::fprintf(stderr, "lumenf: %s\n", error.c_str());
      error.clear();
    };
    if (!options_.recordDir.empty() && input_) report(writeKeys(error));
    // The last event says what the host could not keep up with.
    if (trace_) {
      trace_->line("{\"frame\":" + std::to_string(lastFrame_) +
                   ",\"t_us\":" + std::to_string(lastTime_ / pc::kMicrosecond) +
                   ",\"event\":\"end\",\"dropped_frames\":" + std::to_string(droppedFrames()) +
                   ",\"underruns\":" + std::to_string(underruns()) + ",\"resyncs\":" +
                   std::to_string(pacer_ ? pacer_->resyncs() : 0) + ringFields() + "}");
    }
    if (capture_) report(capture_->close(error));
    if (audio_) report(audio_->close(error));
    if (video_) {
      report(video_->finish(audio_ ? audio_->path() : "", soundWritten_, firstSound_, error));
    }
    if (!videoWav_.empty()) {
      std::error_code ec;
      std::filesystem::remove(videoWav_, ec);
    }
    if (trace_) report(trace_->close(error));
    if (device_) device_->close();
    if (window_) window_->close();
  }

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
  void frame(const pc::FrameInfo& info) override {
    if (capture_) capture_->frame(info);
    if (video_) video_->frame(info);
    if (window_) window_->frame(info);
    if (progress_) {
      progress_->counters(droppedFrames(), underruns());
      progress_->frame(info);
    }
    lastFrame_ = info.number;
    lastTime_ = info.time;
    ++frames_;
    if (options_.maxFrames && frames_ >= options_.maxFrames && machine_ && !quitAsked_) {
      quitAsked_ = true;
      machine_->requestQuit(0);
    }
  }

  // ---- sound
  void configure(int rate, int channels) override {
    if (audio_) audio_->configure(rate, channels);
    if (device_) {
      device_->configure(rate, channels);
      // The player's stream starts where it configures the sound.
      device_->startTimeline(machine_ ? machine_->now() : 0);
    }
  }
  void write(const int16_t* samples, size_t frames) override {
    if (!soundWritten_ && frames > 0) {
      soundWritten_ = true;
      firstSound_ = machine_ ? machine_->now() : 0;
    }
    if (audio_) audio_->write(samples, frames);
    if (device_) device_->write(samples, frames);
  }
  size_t queuedFrames() const override { return device_ ? device_->queuedFrames() : 0; }

 private:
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
  uint64_t frames_ = 0;
  uint64_t lastFrame_ = 0;
  pc::Time lastTime_ = 0;
  bool quitAsked_ = false;
  bool soundWritten_ = false;
  pc::Time firstSound_ = 0;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<Host> Host::create(const HostOptions& options, std::string& error) {
  auto host = std::make_unique<HostImpl>(options);
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace host
