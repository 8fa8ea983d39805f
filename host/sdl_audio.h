// The audio device of a realtime run: the machine's sound goes through a
// ring of kRingTime (the pacer keeps 40-80 ms in it, see run_pacer.h; the
// rest is room for a late nap) to
// an SDL audio device opened in the format the machine asks for. The device
// is also the run's clock while sound plays: it says which virtual time is
// being heard. Underruns (the ring ran dry while sound was playing) are
// counted. When no device can be opened the sound is dropped (with one
// message) and the run goes on, paced by the host's clock.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "host/audio_ring.h"
#include "host/run_pacer.h"
#include "pc/machine.h"

namespace host {

constexpr pc::Time kRingTime = 100 * pc::kMillisecond;

class SdlAudio : public pc::SoundSink, public AudioClock {
 public:
  ~SdlAudio() override;
  void configure(int rate, int channels) override;
  // The sound written from now on starts at virtual time `at` and runs on
  // sample-exact (the music player's stream); a new stream starts clean.
  void startTimeline(pc::Time at);
  void write(const int16_t* samples, size_t frames) override;
  // Written but not yet played: what waits in the ring plus what the
  // device holds.
  size_t queuedFrames() const;
  std::optional<pc::Time> heardTime(pc::Time virtualNow) const override;
  pc::Time takeDrySpell() override;
  uint64_t underruns() const { return underruns_.load(); }
  // Holds the device (what it still has to play waits) or lets it play on.
  void setPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  }
  // Least and most the ring held around the writes of the stream, once it
  // had been playing for a second (what the pacer keeps it at); -1 before.
  pc::Time ringLeast() const { return ringLeast_; }
  pc::Time ringMost() const { return ringMost_; }
  void close();

 private:
  using Clock = std::chrono::steady_clock;
  static void callback(void* self, Uint8* stream, int len);
  void played(size_t real, size_t asked);
  pc::Time timeOfFrames(uint64_t frames) const;

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  bool failed_ = false;
  int rate_ = 0;
  int channels_ = 0;
  int deviceFrames_ = 0;
  AudioRing ring_;
  // The stream (machine thread).
  bool timeline_ = false;
  pc::Time start_ = 0;
  uint64_t written_ = 0;
  pc::Time ringLeast_ = -1, ringMost_ = -1;
  // What the device took (callback thread), under clockMutex_.
  mutable std::mutex clockMutex_;
  bool primed_ = false;    // something was written since the stream began
  uint64_t consumed_ = 0;  // frames taken from the ring, and dropped ones
  size_t lastChunk_ = 0;   // real frames of the last callback
  Clock::time_point lastCallback_{};
  uint64_t dryFrames_ = 0;  // the current dry spell
  uint64_t lastDry_ = 0;    // the longest dry spell ended since takeDrySpell
  std::atomic<uint64_t> underruns_{0};
};

}  // namespace host
