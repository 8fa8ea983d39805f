#include "host/sdl_audio.h"

#include <cstdio>

namespace host {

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
}

void SdlAudio::configure(int rate, int channels) {
  if (failed_) return;
  if (device_ && rate == rate_ && channels == channels_) return;
  if (device_) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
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
  ring_.reset(size_t(rate) * size_t(channels) / 2);  // 500 ms
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(channels);
  want.samples = 1024;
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

void SdlAudio::callback(void* self, Uint8* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->ring_.read(reinterpret_cast<int16_t*>(stream), size_t(len) / sizeof(int16_t));
}

void SdlAudio::write(const int16_t* samples, size_t frames) {
  if (!device_) return;
  ring_.write(samples, frames * size_t(channels_));
}

size_t SdlAudio::queuedFrames() const {
  if (!device_ || channels_ == 0) return 0;
  return ring_.size() / size_t(channels_) + size_t(deviceFrames_);
}

}  // namespace host
