// The host side of a run: window or headless capture, audio device, key
// script, trace file and progress line, attached to one machine. app builds
// the options from the command line and calls create, attach, then finish.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "pc/machine.h"

namespace host {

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
  bool headless = true;        // no window
  bool paced = false;          // realtime: the audio device and the pacer
  std::string recordDir;       // frames.tsv, PNG frames, audio.wav
  PngSelection png;            // PNG frames inside recordDir
  std::string videoFile;       // encoded with ffmpeg (frames + audio)
  std::string keyScript;       // comma-separated key items
  std::string traceFile;       // JSON lines
  uint64_t maxFrames = 0;      // 0 = no limit; else quit (status 0) after N frames
  bool progress = true;        // headless: one progress line on stderr
  bool smoothScaling = false;  // window: linear filtering instead of whole multiples
};

class Host {
 public:
  // Null with a message in `error` when an option cannot be honoured (a
  // malformed key script, a folder that cannot be created, no display...).
  static std::unique_ptr<Host> create(const HostOptions& options, std::string& error);
  virtual ~Host() = default;
  // Installs the frame, sound and trace sinks and the input on the machine.
  virtual void attach(pc::Machine& machine) = 0;
  // Flushes and closes every output (WAV header, video, trace); prints the
  // last progress line. Safe to call twice.
  virtual void finish() = 0;
};

}  // namespace host
