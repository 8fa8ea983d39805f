/*
 * Formats the run's state and rewrites it on one terminal line. Each frame is remembered, but
 * printed only if 250 ms have passed since the last print. Finishing prints the remembered state
 * once more, so the final line shows the last frame even if it was held back.
 */
#include "host/progress_line.h"

namespace host {

std::string progressText(uint64_t frame, pc::Time time, std::string_view program, uint64_t dropped,
                         uint64_t underruns) {
  char text[96];
  // Whole milliseconds, cut and not rounded: 17613 gives 17 and 613, shown as 17.613.
  long long ms = time / pc::kMillisecond;
  std::snprintf(text, sizeof text, "frame %llu  t %lld.%03lld s  ",
                static_cast<unsigned long long>(frame), ms / 1000, ms % 1000);
  std::string line = text + (program.empty() ? std::string("-") : std::string(program));
  if (dropped || underruns) {
    std::snprintf(text, sizeof text, "  dropped %llu  underruns %llu",
                  static_cast<unsigned long long>(dropped),
                  static_cast<unsigned long long>(underruns));
    line += text;
  }
  return line;
}

void ProgressLine::frame(const pc::FrameInfo& info) {
  if (finished_) return;
  auto now = std::chrono::steady_clock::now();
  haveFrame_ = true;
  lastFrame_ = info.number;
  lastTime_ = info.time;
  lastProgram_.assign(info.program);
  // Comes after the state is stored, as finish() needs the skipped frames too.
  if (printedOnce_ && now - lastPrint_ < std::chrono::milliseconds(250)) return;
  lastPrint_ = now;
  printedOnce_ = true;
  print();
}

void ProgressLine::print() {
  current_ = progressText(lastFrame_, lastTime_, lastProgram_, dropped_, underruns_);
  // Blanks wipe what is left of a longer previous line.
  size_t pad = lastLength_ > current_.size() ? lastLength_ - current_.size() : 0;
  std::fprintf(out_, "\r%s%*s", current_.c_str(), int(pad), "");
  std::fflush(out_);
  lastLength_ = current_.size();
}

void ProgressLine::finish() {
  if (finished_) return;
  finished_ = true;
  // Without a frame nothing is written, not even the newline.
  if (!haveFrame_) return;
  print();
  std::fputc('\n', out_);
  std::fflush(out_);
}

}  // namespace host
