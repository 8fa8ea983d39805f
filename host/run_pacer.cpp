#include "host/run_pacer.h"

#include <algorithm>
#include <thread>

namespace host {
namespace {
// Longest single sleep: the host's quit request is looked at this often.
constexpr pc::Time kMaxNap = 5 * pc::kMillisecond;
// A machine less than this ahead runs on: sleeping for every scan line a
// waiting program steps through would cost more than it saves. Once it is
// further ahead, the host sleeps until the reference has caught up.
constexpr pc::Time kSleepAfter = 2 * pc::kMillisecond;
}  // namespace

RunPacer::RunPacer(pc::Machine& machine, AudioClock* audio, std::function<bool()> stop)
    : machine_(machine), audio_(audio), stop_(std::move(stop)) {}

pc::Time RunPacer::monotonic(Clock::time_point t) const {
  return baseVirtual_ + std::chrono::duration_cast<std::chrono::nanoseconds>(t - base_).count();
}

void RunPacer::resync(pc::Time lag, const char* reference) {
  ++resyncs_;
  machine_.trace("resync", {{"behind_ms", int64_t(lag / pc::kMillisecond)},
                            {"reference", std::string(reference)}});
}

void RunPacer::pace(pc::Time virtualNow) {
  Clock::time_point now = Clock::now();
  if (!started_) {
    started_ = true;
    base_ = now;
    baseVirtual_ = virtualNow;
  }
  if (audio_) {
    pc::Time dry = audio_->takeDrySpell();
    if (dry > kResyncLag) resync(dry, "audio");
  }
  bool slept = false;
  for (;;) {
    std::optional<pc::Time> heard = audio_ ? audio_->heardTime(virtualNow) : std::nullopt;
    pc::Time reference;
    if (heard) {
      reference = *heard + kAudioLead;
      // The host clock keeps in step, for when the sound stops.
      base_ = now;
      baseVirtual_ = reference;
    } else {
      reference = monotonic(now);
      if (reference - virtualNow > kResyncLag) {
        resync(reference - virtualNow, "clock");
        base_ = now;
        baseVirtual_ = virtualNow;
        return;
      }
    }
    if (virtualNow <= reference + (slept ? 0 : kSleepAfter)) return;
    slept = true;
    if (stop_ && stop_()) return;
    pc::Time ahead = std::min(virtualNow - reference, kMaxNap);
    std::this_thread::sleep_for(std::chrono::nanoseconds(ahead));
    now = Clock::now();
  }
}

}  // namespace host
