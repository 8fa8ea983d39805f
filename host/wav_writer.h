// A 16-bit PCM WAV file written as the samples come; the RIFF and data sizes
// are brought up to date after every second of sound and when it is closed,
// so a run that is killed still leaves a playable file. No other chunks, so
// equal samples give equal files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates `path` with a header for `rate` and `channels`. False with a
  // message naming the file.
  bool open(const std::string& path, int rate, int channels, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  // Interleaved samples. Past the format's 4 GiB limit the rest is dropped
  // (reported by close).
  bool write(const int16_t* samples, size_t frames, std::string& error);
  // Fixes up the header and closes. Safe to call twice.
  bool close(std::string& error);

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  uint64_t framesWritten() const { return frames_; }

 private:
  // Writes the header for the frames so far and flushes; the file position
  // stays at the end.
  bool updateHeader();
  std::FILE* file_ = nullptr;
  std::string path_;
  int rate_ = 0;
  int channels_ = 0;
  uint64_t frames_ = 0;
  uint64_t headerFrames_ = 0;  // the frames the header on disk counts
  bool truncated_ = false;
};

}  // namespace host
