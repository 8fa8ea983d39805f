/*
 * Streams 16-bit samples to disk behind a fixed 44-byte header that is rewritten in place as the
 * sound grows. Opening writes a header for zero frames, each write appends samples and counts
 * them, and the header's two sizes are computed from that count, both about once per second of
 * sound and at the close. The count is capped so that neither size overflows its 32 bits.
 */
#include "host/wav_writer.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {
namespace {

// Bytes are stored one by one, lowest first, as RIFF wants them, so the host's own byte order
// plays no part.
void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// 12 bytes of RIFF and WAVE tags, 24 of fmt chunk and 8 of data chunk head. The RIFF size leaves
// out its own first 8 bytes, hence the 36 added to the data size.
constexpr size_t kHeaderBytes = 44;
// The data chunk's size must fit the RIFF size field with the header.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

void header(uint8_t* h, int rate, int channels, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, uint32_t(kHeaderBytes - 8 + dataBytes));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);  // fmt chunk size
  put16(h + 20, 1);   // PCM
  put16(h + 22, uint16_t(channels));
  put32(h + 24, uint32_t(rate));
  put32(h + 28, uint32_t(rate) * uint32_t(channels) * 2);
  put16(h + 32, uint16_t(channels * 2));
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, dataBytes);
}

}  // namespace

// An error has nowhere to go from here; a caller that wants to hear of a failed or cut-off file
// must call close itself.
WavWriter::~WavWriter() {
  std::string ignored;
  close(ignored);
}

bool WavWriter::open(const std::string& path, int rate, int channels, std::string& error) {
  // A file still open is finished first, even if the new format is then refused; its error is
  // dropped.
  std::string ignored;
  close(ignored);
  if (rate <= 0 || rate > 1000000 || channels < 1 || channels > 8) {
    error = path + ": unsupported sound format (" + std::to_string(rate) + " Hz, " +
            std::to_string(channels) + " channels)";
    return false;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = path + ": cannot create: " + std::strerror(errno);
    return false;
  }
  path_ = path;
  rate_ = rate;
  channels_ = channels;
  frames_ = 0;
  headerFrames_ = 0;
  truncated_ = false;
  uint8_t h[kHeaderBytes];
  header(h, rate, channels, 0);
  // On the disk at once: a run killed in its first second leaves an empty
  // but valid file.
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h || std::fflush(file_) != 0) {
    error = path + ": write failed: " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WavWriter::write(const int16_t* samples, size_t frames, std::string& error) {
  if (!file_ || frames == 0) return true;
  uint64_t frameBytes = uint64_t(channels_) * 2;
  // Whole frames that still fit. In stereo the file holds 4294967259 / 4 = 1073741814 frames, so a
  // frame is never split at the limit.
  uint64_t room = (kMaxDataBytes - frames_ * frameBytes) / frameBytes;
  if (frames > room) {
    truncated_ = true;
    frames = size_t(room);
  }
  size_t count = frames * size_t(channels_);
  // Little-endian on every host.
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) put16(&bytes[i * 2], uint16_t(samples[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    error = path_ + ": write failed: " + std::strerror(errno);
    return false;
  }
  frames_ += frames;
  // Counts from the last header written, not per call: at 44100 Hz the header may lag by up to
  // 44099 frames between writes.
  if (frames_ - headerFrames_ >= uint64_t(rate_) && !updateHeader()) {
    error = path_ + ": write failed: " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WavWriter::updateHeader() {
  uint8_t h[kHeaderBytes];
  header(h, rate_, channels_, uint32_t(frames_ * uint64_t(channels_) * 2));
  // The seek back to the end matters: without it the next samples would overwrite the start of the
  // sound.
  const bool ok = std::fseek(file_, 0, SEEK_SET) == 0 &&
                  std::fwrite(h, 1, sizeof h, file_) == sizeof h &&
                  std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
  // Moves only on success, so after a failure the next write with samples tries the header again.
  if (ok) headerFrames_ = frames_;
  return ok;
}

bool WavWriter::close(std::string& error) {
  if (!file_) return true;
  uint8_t h[kHeaderBytes];
  header(h, rate_, channels_, uint32_t(frames_ * uint64_t(channels_) * 2));
  bool ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
  // fclose comes first in the expression so that the file is released even when the header failed.
  // It also flushes, so its result counts.
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (!ok) {
    error = path_ + ": cannot finish the header: " + std::strerror(errno);
    return false;
  }
  // The file itself is complete up to the limit here; false only tells that sound is missing. A
  // second close returns true, as no file is open then.
  if (truncated_) {
    error = path_ + ": sound longer than a WAV file can hold; the end was dropped";
    return false;
  }
  return true;
}

}  // namespace host
