/*
 * Turns the counters and file names of a RunSummary into one-line texts and leaves the printing to
 * the caller. Both line builders take their clock and frame count from framesClock and
 * groupedNumber, so they show the same figures for the same run. Nothing is kept between calls.
 */
#include "host/run_summary.h"

#include "host/chapters.h"
#include "pc/types.h"

namespace host {

std::string groupedNumber(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A blank goes in where a multiple of three digits is left: 38932 gets it at i = 2, with 3 to
    // go. The i > 0 test keeps 999 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

std::string framesClock(uint64_t frames) {
  // A frame is 800 x 449 dots of the 25.175 MHz dot clock.
  return clockText(pc::timeOfDots(int64_t(frames) * pc::kDotsPerFrame));
}

std::string videoLine(const RunSummary& s) {
  return "wrote " + s.videoFile + ": " + framesClock(s.framesShown) + ", " +
         groupedNumber(s.framesShown) + (s.framesShown == 1 ? " frame" : " frames");
}

std::string summaryLine(const RunSummary& s) {
  // The cast drops the fraction, so 41.9 s counts as 41.
  long long runSeconds = std::chrono::duration_cast<std::chrono::seconds>(s.runTime).count();
  std::string text = "done: " + framesClock(s.framesShown) + " of show (" +
                     groupedNumber(s.framesShown) + (s.framesShown == 1 ? " frame" : " frames") +
                     ") in " + clockText(runSeconds * pc::kSecond) + " of run time";
  std::string written;
  // The first item opens the clause and later ones follow a comma; with no item, written stays
  // empty and the line ends at the run time.
  auto add = [&written](const std::string& item) {
    written += written.empty() ? "; wrote " : ", ";
    written += item;
  };
  if (!s.recordDir.empty()) {
    std::string dir = s.recordDir;
    if (dir.back() != '/') dir += '/';
    std::string what = dir + " (frames.tsv, audio.wav";
    if (s.pngFrames) what += ", " + groupedNumber(s.pngFrames) + " PNG frames";
    add(what + ")");
  }
  if (!s.videoFile.empty()) add(s.videoFile);
  if (!s.traceFile.empty()) add(s.traceFile);
  return text + written;
}

}  // namespace host
