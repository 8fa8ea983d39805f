// The sound between the machine (writer) and the audio device's callback
// (reader, another thread): a fixed ring of samples under one mutex, held
// only for the copies. Too much written: the excess is dropped; too little
// to read: the rest is silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

class AudioRing {
 public:
  explicit AudioRing(size_t capacitySamples = 0) { reset(capacitySamples); }
  void reset(size_t capacitySamples);
  // Returns how many samples were taken.
  size_t write(const int16_t* samples, size_t count);
  // Fills `count` samples, zero where the ring ran dry; returns how many
  // were real.
  size_t read(int16_t* out, size_t count);
  size_t size() const;
  size_t capacity() const { return buffer_.size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<int16_t> buffer_;
  size_t head_ = 0;  // next read
  size_t size_ = 0;
};

}  // namespace host
