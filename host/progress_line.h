// The headless progress line on stderr: frame, virtual time and running
// program, rewritten in place at most four times a second of host time, so
// that a long capture shows it is alive without flooding a log.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "pc/machine.h"

namespace host {

// "frame 1234  t 17.613 s  lumenf.004"
std::string progressText(uint64_t frame, pc::Time time, std::string_view program);

class ProgressLine : public pc::FrameSink {
 public:
  explicit ProgressLine(std::FILE* out = stderr) : out_(out) {}
  void frame(const pc::FrameInfo& info) override;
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
  pc::Time lastTime_ = 0;
  std::string lastProgram_;
  std::string current_;
};

}  // namespace host
