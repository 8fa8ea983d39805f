// Converts sound from the format the machine switched to into the format a
// file was started with: channels mapped (mono duplicated, several averaged
// to mono, otherwise channel i from i mod n), the rate changed by linear
// interpolation in integer arithmetic, so a run gives the same samples on
// every machine. A rate change makes the output lag one input frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class SoundConverter {
 public:
  void setFormats(int inRate, int inChannels, int outRate, int outChannels);
  bool passThrough() const { return inRate_ == outRate_ && inChannels_ == outChannels_; }
  // Appends the converted frames of `frames` input frames to `out`.
  void convert(const int16_t* in, size_t frames, std::vector<int16_t>& out);

 private:
  int inRate_ = 1, inChannels_ = 1, outRate_ = 1, outChannels_ = 1;
  std::vector<int32_t> prev_;  // last input frame, in the output's channels
  bool havePrev_ = false;
  int64_t pos_ = 0;  // position after prev_, in 1/outRate of an input frame
};

}  // namespace host
