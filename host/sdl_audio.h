// The audio device of a window run: the machine's sound goes through a ring
// of about 500 ms to an SDL audio device opened in the format the machine
// asks for. When no device can be opened the sound is dropped (with one
// message) and the run goes on.
#pragma once

#include <SDL2/SDL.h>

#include "host/audio_ring.h"
#include "pc/machine.h"

namespace host {

class SdlAudio : public pc::SoundSink {
 public:
  ~SdlAudio() override;
  void configure(int rate, int channels) override;
  void write(const int16_t* samples, size_t frames) override;
  // Written but not yet played: what waits in the ring plus what the
  // device holds.
  size_t queuedFrames() const override;
  void close();

 private:
  static void callback(void* self, Uint8* stream, int len);
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  bool failed_ = false;
  int rate_ = 0;
  int channels_ = 0;
  int deviceFrames_ = 0;
  AudioRing ring_;
};

}  // namespace host
