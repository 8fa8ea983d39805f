// The progress line on stderr: frame, virtual time and running program (and
// the frames the window dropped and the audio underruns, once there are
// any), rewritten in place at most four times a second of host time, so
// that a long run shows it is alive without flooding a log.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "pc/machine.h"

namespace host {

// "frame 1234  t 17.613 s  lumenf.004", then "  dropped 3  underruns 1"
// when either is not 0.
std::string progressText(uint64_t frame, pc::Time time, std::string_view program,
                         uint64_t dropped = 0, uint64_t underruns = 0);

class ProgressLine : public pc::FrameSink {
 public:
  explicit ProgressLine(std::FILE* out = stderr) : out_(out) {}
  void frame(const pc::FrameInfo& info) override;
  // What the host lost so far (shown from the next line on).
  void counters(uint64_t dropped, uint64_t underruns) {
    dropped_ = dropped;
    underruns_ = underruns;
  }
  // The last state, then a newline (once).
  void finish();

 private:
  void print();
  std::FILE* out_;
  std::chrono::steady_clock::time_point lastPrint_{};
  bool printedOnce_ = false;
  bool haveFrame_ = false;
  bool finished_ = false;
  size_t lastLength_ = 0;
  uint64_t lastFrame_ = 0;
  uint64_t dropped_ = 0, underruns_ = 0;
  pc::Time lastTime_ = 0;
  std::string lastProgram_;
  std::string current_;
};

}  // namespace host
