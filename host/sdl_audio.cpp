#include "host/sdl_audio.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {
// No sound written for this long (virtual time): the music is not playing
// and the run is paced by the host's clock.
constexpr pc::Time kSilentAfter = 100 * pc::kMillisecond;
}  // namespace

SdlAudio::~SdlAudio() { close(); }

void SdlAudio::close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
  timeline_ = false;
}

void SdlAudio::configure(int rate, int channels) {
  if (failed_) return;
  if (device_ && rate == rate_ && channels == channels_) return;
  if (device_) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  timeline_ = false;
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "lumenf: no sound: %s\n", SDL_GetError());
      failed_ = true;
      return;
    }
    subsystem_ = true;
  }
  if (rate <= 0 || channels < 1 || channels > 8) {
    std::fprintf(stderr, "lumenf: no sound: unsupported format %d Hz, %d channels\n", rate,
                 channels);
    failed_ = true;
    return;
  }
  rate_ = rate;
  channels_ = channels;
  ring_.reset(size_t((__int128)kRingTime * rate / pc::kSecond) * size_t(channels));
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(channels);
  // About 12 ms at 44.1 kHz: small against the ring, so that the device
  // clock moves in fine steps.
  want.samples = 512;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  // The device plays exactly this format; SDL converts if the hardware
  // wants another.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    std::fprintf(stderr, "lumenf: no sound: %s\n", SDL_GetError());
    failed_ = true;
    return;
  }
  deviceFrames_ = have.samples;
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::startTimeline(pc::Time at) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  ring_.reset(ring_.capacity());
  {
    std::lock_guard lock(clockMutex_);
    primed_ = false;
    consumed_ = 0;
    lastChunk_ = 0;
    dryFrames_ = lastDry_ = 0;
  }
  SDL_UnlockAudioDevice(device_);
  timeline_ = true;
  start_ = at;
  written_ = 0;
}

void SdlAudio::callback(void* self, Uint8* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  size_t asked = size_t(len) / sizeof(int16_t);
  size_t real = audio->ring_.read(reinterpret_cast<int16_t*>(stream), asked);
  size_t channels = size_t(std::max(audio->channels_, 1));
  audio->played(real / channels, asked / channels);
}

void SdlAudio::played(size_t real, size_t asked) {
  std::lock_guard lock(clockMutex_);
  consumed_ += real;
  lastChunk_ = real;
  lastCallback_ = Clock::now();
  if (!primed_) return;
  if (real < asked) {
    dryFrames_ += asked - real;
  } else if (dryFrames_ > 0) {
    // Sound again after a dry spell: that was an underrun.
    underruns_.fetch_add(1);
    lastDry_ = std::max(lastDry_, dryFrames_);
    dryFrames_ = 0;
  }
}

void SdlAudio::write(const int16_t* samples, size_t frames) {
  if (!device_ || !timeline_ || frames == 0) return;
  size_t before = ring_.size() / size_t(channels_);
  size_t taken = ring_.write(samples, frames * size_t(channels_)) / size_t(channels_);
  if (written_ >= uint64_t(rate_) && before > 0) {
    pc::Time least = timeOfFrames(before), most = timeOfFrames(before + taken);
    ringLeast_ = ringLeast_ < 0 ? least : std::min(ringLeast_, least);
    ringMost_ = std::max(ringMost_, most);
  }
  written_ += frames;
  std::lock_guard lock(clockMutex_);
  primed_ = true;
  // What finds no room is lost; it counts as heard, so the clock stays
  // with the stream.
  consumed_ += frames - taken;
}

size_t SdlAudio::queuedFrames() const {
  if (!device_ || channels_ == 0) return 0;
  return ring_.size() / size_t(channels_) + size_t(deviceFrames_);
}

pc::Time SdlAudio::timeOfFrames(uint64_t frames) const {
  return pc::Time((__int128)frames * pc::kSecond / rate_);
}

std::optional<pc::Time> SdlAudio::heardTime(pc::Time virtualNow) const {
  if (!device_ || !timeline_ || written_ == 0) return std::nullopt;
  if (start_ + timeOfFrames(written_) < virtualNow - kSilentAfter) return std::nullopt;
  std::lock_guard lock(clockMutex_);
  // The last chunk is being played since its callback: count it as heard
  // bit by bit.
  uint64_t before = consumed_ - lastChunk_;
  auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - lastCallback_);
  uint64_t playing = uint64_t((__int128)std::max<int64_t>(since.count(), 0) * rate_ / pc::kSecond);
  return start_ + timeOfFrames(before + std::min<uint64_t>(playing, lastChunk_));
}

pc::Time SdlAudio::takeDrySpell() {
  if (rate_ <= 0) return 0;
  std::lock_guard lock(clockMutex_);
  uint64_t dry = lastDry_;
  lastDry_ = 0;
  return timeOfFrames(dry);
}

}  // namespace host
