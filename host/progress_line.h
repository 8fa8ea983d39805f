// The progress line on stderr: frame, virtual time and running program,
// when the show's length is known its share done and the time left (and
// the frames the window dropped and the audio underruns, once there are
// any); rewritten in place at most four times a second of host time, so
// that a long run shows it is alive without flooding a log. It ends
// (newline) before any other message is printed.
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
// With the length of the run known (`total` > 0): "frame 1234  0:17 / 9:15
// 3%  8:40 left  lumenf.004"; `left` is the host time still to go.
std::string progressText(uint64_t frame, pc::Time time, pc::Time total,
                         std::chrono::steady_clock::duration left, std::string_view program);

class ProgressLine : public pc::FrameSink {
 public:
  explicit ProgressLine(std::FILE* out = stderr) : out_(out) {}
  // The virtual time the show ends at (0: unknown).
  void setTotal(pc::Time total) { total_ = total; }
  // The run stops after this many frames shown (0: no limit).
  void setFrameLimit(uint64_t frames) { frameLimit_ = frames; }
  // While set, the line says it is seeking to `where` instead.
  void setSeeking(std::string where) { seeking_ = std::move(where); }
  void frame(const pc::FrameInfo& info) override;
  // What the host lost so far (shown from the next line on).
  void counters(uint64_t dropped, uint64_t underruns) {
    dropped_ = dropped;
    underruns_ = underruns;
  }
  // Ends the line now so that a message can follow; the next frame starts a
  // new one.
  void breakLine();
  // The last state, then a newline (once). Nothing is printed after it.
  void finish();
  bool finished() const { return finished_; }

 private:
  void print();
  std::FILE* out_;
  std::chrono::steady_clock::time_point lastPrint_{};
  std::chrono::steady_clock::time_point firstShown_{};
  pc::Time firstTime_ = 0;
  bool printedOnce_ = false;
  bool haveFrame_ = false;
  bool haveShown_ = false;
  bool finished_ = false;
  size_t lastLength_ = 0;
  uint64_t lastFrame_ = 0;
  uint64_t dropped_ = 0, underruns_ = 0;
  pc::Time lastTime_ = 0;
  pc::Time total_ = 0;
  uint64_t frameLimit_ = 0;
  std::string seeking_;
  std::string lastProgram_;
  std::string current_;
};

}  // namespace host
