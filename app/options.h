// The command line of `lumenf`: host options, then DOS arguments after "--".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/video_encoder.h"

namespace app {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool deterministic = false;  // the clock: --deterministic, --headless
  bool realtime = false;       // explicit --realtime (a headless realtime run)
  bool autoplay = false;
  bool mouse = false;
  bool list = false;                               // --list: print the chapters and stop
  host::ScaleMode scale = host::ScaleMode::Sharp;  // --scale (--smooth: smooth)
  int windowWidth = 0, windowHeight = 0;           // --window WxH
  bool fullscreen = false;
  int volume = 100;                                                      // --volume 0-100
  int videoWidth = host::kVideoWidth, videoHeight = host::kVideoHeight;  // --video-size
  std::optional<host::StartPoint> start;                                 // --start WHERE
  std::string recordDir;
  std::string png;  // "all", "every:N", "N,M,..."
  host::PngSelection pngSelection;
  std::string videoFile;
  uint64_t frames = 0;  // 0 = no limit
  std::string keys;
  std::string traceFile;
  std::string driveC;
  std::string userDir;
  std::string gameDir;
  std::string program;  // empty: lumenf.exe
  std::vector<std::pair<std::string, std::string>> env;
  std::optional<uint32_t> lowMemory;
  std::optional<uint32_t> highMemory;
  std::vector<std::string> dosArgs;  // after "--"
};

// argv[0] is the command. False with a message naming the option on a bad
// command line.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// "123", "0x7B", "64K", "16M" -> bytes; false when malformed or above `max`.
bool parseByteCount(const std::string& text, uint64_t max, uint64_t& out);

// "1280x960" (also with 'X' or '*'): both from 1 to 16384. False when malformed.
bool parseSize(const std::string& text, int& width, int& height);

// The DOS command tail of the arguments after "--" (joined by blanks).
std::string dosTail(const std::vector<std::string>& args);

}  // namespace app
