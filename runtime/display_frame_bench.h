// What the benchmarks of one frame's work report beside their time: the
// display frame it must fit in, and the share of that frame it takes.
#pragma once

#include <benchmark/benchmark.h>

#include "pc/types.h"

namespace runtime {

// 449 lines of 800 dots at 25.175 MHz: about 14.27 ms.
constexpr double kDisplayFrameMs = 1e3 * double(pc::kDotsPerFrame) / double(pc::kDotClockHz);

// "display_frame_ms", and "frame_percent": one iteration's share of a
// display frame.
inline void reportAgainstDisplayFrame(benchmark::State& state) {
  state.counters["display_frame_ms"] = kDisplayFrameMs;
  state.counters["frame_percent"] =
      benchmark::Counter(double(state.iterations()) * kDisplayFrameMs * 1e-5,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace runtime
