// The host side of a run: window or headless capture, audio device, key
// script, trace file and progress line, attached to one machine. app builds
// the options from the command line and calls create, attach, then finish.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/chapters.h"
#include "host/scale_mode.h"
#include "pc/machine.h"

namespace host {

// The exit status of a run whose outputs (record folder, trace, video)
// could not all be written.
constexpr int kExitOutputFailed = 4;

// Which frames become PNG files.
struct PngSelection {
  enum class Kind { None, All, Every, List } kind = Kind::None;
  uint64_t every = 0;         // Kind::Every
  std::set<uint64_t> frames;  // Kind::List
  // Parses "all", "every:N" or "N,M,...". False on a malformed value.
  static bool parse(const std::string& text, PngSelection& out, std::string& error);
  bool wants(uint64_t frame) const;
};

struct HostOptions {
  bool headless = true;                   // no window
  bool paced = false;                     // realtime: the audio device and the pacer
  std::string recordDir;                  // frames.tsv, PNG frames, audio.wav
  PngSelection png;                       // PNG frames inside recordDir
  std::string videoFile;                  // encoded with ffmpeg (frames + audio)
  std::string keyScript;                  // comma-separated key items
  std::string traceFile;                  // JSON lines
  uint64_t maxFrames = 0;                 // 0 = no limit; else quit (status 0) after N frames shown
  std::string program;                    // --program: a single program instead of the show
  bool progress = true;                   // headless: one progress line on stderr
  ScaleMode scale = ScaleMode::Sharp;     // window
  int windowWidth = 0, windowHeight = 0;  // window size; 0: chosen for the display
  bool fullscreen = false;                // window starts full screen
  int volume = 100;                       // window: sound device level, 0-100 %
  int videoWidth = 1280, videoHeight = 960;  // --video frame size (sharp scaling)
  std::optional<StartPoint> start;           // --start: run without picture and sound up to there
  // True once the terminal asked the run to stop (Ctrl-C): a pause, which
  // holds the machine between poll points, lets go then.
  std::function<bool()> interrupted;
  // The keyless show's chapters when known (progress, window title).
  std::optional<ChapterTable> showChapters;
};

class Host {
 public:
  // Null with a message in `error` when an option cannot be honoured (a
  // malformed key script, a folder that cannot be created, no display...).
  static std::unique_ptr<Host> create(const HostOptions& options, std::string& error);
  virtual ~Host() = default;
  // Installs the frame, sound and trace sinks and the input on the machine.
  virtual void attach(pc::Machine& machine) = 0;
  // Ends the progress line, so that a message can follow on its own line.
  virtual void endStatusLine() = 0;
  // False when a --start point was never reached (the run ended first).
  virtual bool startReached() const = 0;
  // After the machine unwound (HostQuit): true when that was a seek back in
  // the window, and the run is to start again on a new machine (attach it).
  virtual bool restartRequested() = 0;
  // Flushes and closes every output (WAV header, video, trace); prints the
  // last progress line. Safe to call twice.
  virtual void finish() = 0;
  // True once an output could not be written. The first failure ends the
  // run (a quit request with kExitOutputFailed); each failure is said once
  // on stderr, when it is noticed or at the latest by finish.
  virtual bool outputFailed() const = 0;
};

}  // namespace host
