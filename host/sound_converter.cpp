#include "host/sound_converter.h"

namespace host {

void SoundConverter::setFormats(int inRate, int inChannels, int outRate, int outChannels) {
  inRate_ = inRate > 0 ? inRate : 1;
  inChannels_ = inChannels > 0 ? inChannels : 1;
  outRate_ = outRate > 0 ? outRate : 1;
  outChannels_ = outChannels > 0 ? outChannels : 1;
  prev_.assign(size_t(outChannels_), 0);
  havePrev_ = false;
  pos_ = 0;
}

void SoundConverter::convert(const int16_t* in, size_t frames, std::vector<int16_t>& out) {
  std::vector<int32_t> cur(static_cast<size_t>(outChannels_));
  for (size_t f = 0; f < frames; ++f) {
    const int16_t* frame = in + f * size_t(inChannels_);
    if (outChannels_ == 1 && inChannels_ > 1) {
      int32_t sum = 0;
      for (int c = 0; c < inChannels_; ++c) sum += frame[c];
      cur[0] = sum / inChannels_;
    } else {
      for (int c = 0; c < outChannels_; ++c) cur[size_t(c)] = frame[c % inChannels_];
    }
    if (inRate_ == outRate_) {
      for (int32_t v : cur) out.push_back(int16_t(v));
      continue;
    }
    if (!havePrev_) {
      // Interpolation needs the frame after each output position, so the
      // output runs one input frame behind.
      prev_ = cur;
      havePrev_ = true;
      continue;
    }
    // Output frames that fall between prev_ (at 0) and cur (at outRate_).
    while (pos_ < outRate_) {
      for (int c = 0; c < outChannels_; ++c) {
        int64_t a = prev_[size_t(c)], b = cur[size_t(c)];
        out.push_back(int16_t(a + (b - a) * pos_ / outRate_));
      }
      pos_ += inRate_;
    }
    pos_ -= outRate_;
    prev_ = cur;
  }
}

}  // namespace host
