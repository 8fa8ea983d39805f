// The pacer of a realtime run (a window, or --realtime): it holds the
// machine's one clock back to the host's reference and never moves it.
// The reference is the sound being heard while the music player writes
// sound to the audio device (the machine may then run kAudioLead ahead of
// it: with the tick of sound the player writes ahead and the chunk the
// device has taken, the ring then holds 40-80 ms), else the host's
// monotonic clock. A machine that
// fell more than kResyncLag behind the monotonic clock (the host stalled:
// a suspend, a debugger) moves the reference instead of racing to catch up;
// the trace gets a "resync" event. So does a dry spell of the audio device
// of that length (the audio clock stopped with the machine).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "pc/machine.h"

namespace host {

constexpr pc::Time kAudioLead = 57 * pc::kMillisecond;
constexpr pc::Time kResyncLag = 250 * pc::kMillisecond;

// Where the audio device is, in virtual time. Called on the machine thread.
class AudioClock {
 public:
  virtual ~AudioClock() = default;
  // Virtual time of the sound being heard now; nothing while no sound plays
  // (no device, or nothing written for a while).
  virtual std::optional<pc::Time> heardTime(pc::Time virtualNow) const = 0;
  // Length of the last dry spell the device had since the previous call
  // (0 when none ended), in virtual time; resets it.
  virtual pc::Time takeDrySpell() = 0;
};

class RunPacer : public pc::Pacer {
 public:
  using Clock = std::chrono::steady_clock;
  // `audio` may be null; `stop` (may be empty) ends a sleep early when the
  // host wants to quit.
  RunPacer(pc::Machine& machine, AudioClock* audio, std::function<bool()> stop = {});
  void pace(pc::Time virtualNow) override;
  uint64_t resyncs() const { return resyncs_; }

 private:
  // The monotonic reference: virtual time that the host clock stands for.
  pc::Time monotonic(Clock::time_point t) const;
  void resync(pc::Time lag, const char* reference);

  pc::Machine& machine_;
  AudioClock* audio_;
  std::function<bool()> stop_;
  bool started_ = false;
  Clock::time_point base_;  // host time of virtual time baseVirtual_
  pc::Time baseVirtual_ = 0;
  uint64_t resyncs_ = 0;
};

}  // namespace host
