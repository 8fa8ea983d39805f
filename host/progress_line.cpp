#include "host/progress_line.h"

#include <algorithm>

#include "host/chapters.h"

namespace host {

namespace {
std::string losses(uint64_t dropped, uint64_t underruns) {
  if (!dropped && !underruns) return {};
  char text[96];
  std::snprintf(text, sizeof text, "  dropped %llu  underruns %llu",
                static_cast<unsigned long long>(dropped),
                static_cast<unsigned long long>(underruns));
  return text;
}
}  // namespace

std::string progressText(uint64_t frame, pc::Time time, std::string_view program, uint64_t dropped,
                         uint64_t underruns) {
  char text[96];
  long long ms = time / pc::kMillisecond;
  std::snprintf(text, sizeof text, "frame %llu  t %lld.%03lld s  ",
                static_cast<unsigned long long>(frame), ms / 1000, ms % 1000);
  return text + (program.empty() ? std::string("-") : std::string(program)) +
         losses(dropped, underruns);
}

std::string progressText(uint64_t frame, pc::Time time, pc::Time total,
                         std::chrono::steady_clock::duration left, std::string_view program) {
  if (total <= 0) return progressText(frame, time, program);
  long long percent = std::min<long long>(100, (long long)(time * 100 / total));
  long long leftSeconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
  std::string text = "frame " + std::to_string(frame) + "  " + clockText(time) + " / " +
                     clockText(total) + "  " + std::to_string(percent) + "%  ";
  if (left.count() >= 0) text += clockText(leftSeconds * pc::kSecond) + " left  ";
  return text + (program.empty() ? std::string("-") : std::string(program));
}

void ProgressLine::frame(const pc::FrameInfo& info) {
  if (finished_) return;
  auto now = std::chrono::steady_clock::now();
  haveFrame_ = true;
  lastFrame_ = info.number;
  lastTime_ = info.time;
  lastProgram_.assign(info.program);
  if (seeking_.empty() && !haveShown_) {
    // The estimate counts from the first frame played, not from a seek.
    haveShown_ = true;
    firstShown_ = now;
    firstTime_ = info.time;
  }
  if (printedOnce_ && now - lastPrint_ < std::chrono::milliseconds(250)) return;
  lastPrint_ = now;
  printedOnce_ = true;
  print();
}

void ProgressLine::print() {
  if (!seeking_.empty()) {
    current_ = "seeking to " + seeking_ + "  " + progressText(lastFrame_, lastTime_, lastProgram_);
  } else {
    // Host time per virtual time so far, times the virtual time still to go.
    pc::Time total = total_;
    if (frameLimit_ && haveShown_) {
      // The frame that begins frameLimit_ frames after the first one shown.
      pc::Time limitEnd = firstTime_ + pc::timeOfDots(int64_t(frameLimit_ - 1) * pc::kDotsPerFrame);
      total = total > 0 ? std::min(total, limitEnd) : limitEnd;
    }
    auto left = std::chrono::steady_clock::duration(-1);
    auto spent = std::chrono::steady_clock::now() - firstShown_;
    pc::Time done = lastTime_ - firstTime_;
    if (total > 0 && done > pc::kSecond && spent > std::chrono::milliseconds(500)) {
      double rate = double(spent.count()) / double(done);
      left = std::chrono::steady_clock::duration(
          int64_t(rate * double(std::max<pc::Time>(0, total - lastTime_))));
    }
    current_ = total > 0 ? progressText(lastFrame_, lastTime_, total, left, lastProgram_) +
                               losses(dropped_, underruns_)
                         : progressText(lastFrame_, lastTime_, lastProgram_, dropped_, underruns_);
  }
  // Blanks wipe what is left of a longer previous line.
  size_t pad = lastLength_ > current_.size() ? lastLength_ - current_.size() : 0;
  std::fprintf(out_, "\r%s%*s", current_.c_str(), int(pad), "");
  std::fflush(out_);
  lastLength_ = current_.size();
}

void ProgressLine::breakLine() {
  if (finished_ || lastLength_ == 0) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  lastLength_ = 0;
}

void ProgressLine::finish() {
  if (finished_) return;
  finished_ = true;
  if (!haveFrame_) return;
  print();
  std::fputc('\n', out_);
  std::fflush(out_);
}

}  // namespace host
