/*
 * Moves samples through a circular buffer held as a start index and a fill count, so full and
 * empty stay distinct. write() appends after the last unread sample, read() takes from the start
 * index, and both split a copy in two at the buffer's end.
 */
#include "host/audio_ring.h"

#include <algorithm>
#include <cstring>

namespace host {

void AudioRing::reset(size_t capacitySamples) {
  std::lock_guard lock(mutex_);
  buffer_.assign(capacitySamples, 0);
  head_ = 0;
  size_ = 0;
}

size_t AudioRing::write(const int16_t* samples, size_t count) {
  std::lock_guard lock(mutex_);
  size_t cap = buffer_.size();
  count = std::min(count, cap - size_);
  if (count == 0) return 0;
  size_t tail = (head_ + size_) % (cap ? cap : 1);
  // With capacity 8, head_ 4 and 2 unread, a write of 6 puts 2 at index 6 and 4 at index 0.
  size_t first = std::min(count, cap - tail);
  std::memcpy(buffer_.data() + tail, samples, first * sizeof(int16_t));
  std::memcpy(buffer_.data(), samples + first, (count - first) * sizeof(int16_t));
  size_ += count;
  return count;
}

size_t AudioRing::read(int16_t* out, size_t count) {
  std::lock_guard lock(mutex_);
  size_t cap = buffer_.size();
  size_t real = std::min(count, size_);
  if (count == 0) return 0;
  size_t first = std::min(real, cap - head_);
  std::memcpy(out, buffer_.data() + head_, first * sizeof(int16_t));
  std::memcpy(out + first, buffer_.data(), (real - first) * sizeof(int16_t));
  std::memset(out + real, 0, (count - real) * sizeof(int16_t));
  if (cap) head_ = (head_ + real) % cap;
  size_ -= real;
  return real;
}

size_t AudioRing::size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

}  // namespace host
