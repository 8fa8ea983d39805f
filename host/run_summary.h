// The closing lines of a headless run: what was written and how long the
// show and the run took.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace host {

struct RunSummary {
  uint64_t framesShown = 0;
  std::chrono::steady_clock::duration runTime{};
  std::string recordDir;  // empty: none
  uint64_t pngFrames = 0;
  std::string videoFile;  // empty: none written
  std::string traceFile;  // empty: none
};

// "38 932": thousands apart by blanks.
std::string groupedNumber(uint64_t n);
// Show time of `frames` display frames at 70.086 Hz, as "9:15".
std::string framesClock(uint64_t frames);
// "wrote out.mp4: 9:15, 38 932 frames"
std::string videoLine(const RunSummary& s);
// "done: 9:15 of show (38 932 frames) in 0:41; wrote out/ (frames.tsv,
// audio.wav, 12 PNG frames), out.mp4, trace.jsonl"
std::string summaryLine(const RunSummary& s);

}  // namespace host
