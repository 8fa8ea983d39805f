/*
 * Cuts H.264 byte streams into chunks at their sequence parameter sets and joins the chunks of
 * several streams into one file. Both reading functions drive a Scanner: feed takes the bytes in
 * pieces of any size, since its state carries over, and end must follow to give the last chunk its
 * size. The join first scans the parts and checks their chunk counts, and only then creates the
 * output and copies the chunks in turn.
 */
#include "host/h264_chunks.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace host {
namespace {

constexpr uint8_t kSequenceParameterSet = 7;
constexpr uint8_t kSlice = 1, kIdrSlice = 5;

// Start codes, NAL types and picture starts of a byte stream fed in pieces.
class Scanner {
 public:
  Scanner(const std::string& name, std::vector<H264Chunk>& chunks) : name_(name), chunks_(chunks) {
    chunks_.clear();
  }

  bool feed(const uint8_t* data, size_t size, std::string& error) {
    for (size_t i = 0; i < size; ++i, ++position_) {
      const uint8_t b = data[i];
      if (expect_ == Expect::Header) {
        // The NAL header is never zero (its type is at least 1).
        const uint8_t type = b & 0x1F;
        if (type == kSequenceParameterSet) {
          // A chunk's size is known only once the next one starts; startCode_ already holds the
          // offset of the new one.
          if (!chunks_.empty()) chunks_.back().size = startCode_ - chunks_.back().offset;
          chunks_.push_back({startCode_, 0, 0});
        }
        expect_ = (type == kSlice || type == kIdrSlice) ? Expect::SliceStart : Expect::Nothing;
        zeros_ = 0;
        continue;
      }
      if (expect_ == Expect::SliceStart) {
        // first_mb_in_slice is ue(v): 0 (a new picture) is the single bit 1.
        if (b & 0x80) {
          if (chunks_.empty()) {
            error = name_ + ": a picture before the first sequence parameter set";
            return false;
          }
          ++chunks_.back().frames;
        }
        // There is no continue here: this payload byte must still pass through the zero count
        // below.
        expect_ = Expect::Nothing;
      }
      if (b == 0) {
        ++zeros_;
      } else {
        // With 00 00 00 01 at positions 10 to 13 the start is 13 - 3 = 10. Further zeros stay with
        // the previous unit.
        if (b == 1 && zeros_ >= 2) {
          // A zero byte before a three-byte start code belongs to it.
          startCode_ = position_ - std::min<uint64_t>(zeros_, 3);
          expect_ = Expect::Header;
        }
        zeros_ = 0;
      }
    }
    return true;
  }

  void end() {
    if (!chunks_.empty()) chunks_.back().size = position_ - chunks_.back().offset;
  }

 private:
  enum class Expect { Nothing, Header, SliceStart };
  // Held by reference, so the caller's name and vector must outlive the scanner.
  const std::string& name_;
  std::vector<H264Chunk>& chunks_;
  uint64_t position_ = 0;
  uint64_t startCode_ = 0;
  uint64_t zeros_ = 0;
  Expect expect_ = Expect::Nothing;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool scanH264Chunks(const uint8_t* data, size_t size, const std::string& name,
                    std::vector<H264Chunk>& chunks, std::string& error) {
  Scanner scanner(name, chunks);
  if (!scanner.feed(data, size, error)) return false;
  scanner.end();
  return true;
}

bool readH264Chunks(const std::string& file, std::vector<H264Chunk>& chunks, std::string& error) {
  File in(std::fopen(file.c_str(), "rb"));
  if (!in) {
    error = file + ": cannot read it: " + std::strerror(errno);
    return false;
  }
  Scanner scanner(file, chunks);
  std::vector<uint8_t> buffer(1 << 20);
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (!scanner.feed(buffer.data(), got, error)) return false;
    // A short read is the end of the file or an error; ferror below tells them apart.
    if (got < buffer.size()) break;
  }
  if (std::ferror(in.get())) {
    error = file + ": cannot read it: " + std::strerror(errno);
    return false;
  }
  scanner.end();
  return true;
}

bool interleaveH264Chunks(const std::vector<std::string>& parts, uint64_t frames,
                          uint32_t chunkFrames, const std::string& out, std::string& error) {
  if (parts.empty() || chunkFrames == 0) {
    error = out + ": no encoder streams to join";
    return false;
  }
  const size_t lanes = parts.size();
  std::vector<std::vector<H264Chunk>> chunks(lanes);
  // Rounded up: 7 frames in chunks of 3 make 3 chunks.
  const uint64_t total = (frames + chunkFrames - 1) / chunkFrames;
  for (size_t lane = 0; lane < lanes; ++lane) {
    // Chunks are dealt in turn: of 3 chunks over 2 lanes, lane 0 expects (3 + 1) / 2 = 2 and lane
    // 1 expects (2 + 1) / 2 = 1. The comparison keeps the unsigned subtraction from wrapping.
    const uint64_t expected = total > lane ? (total - lane + lanes - 1) / lanes : 0;
    // An encoder that was sent nothing may have left no file at all.
    if (expected == 0 && !std::filesystem::exists(parts[lane])) continue;
    if (!readH264Chunks(parts[lane], chunks[lane], error)) return false;
    // Matching counts keep the index g / lanes in range in the copy loop.
    if (chunks[lane].size() != expected) {
      error = parts[lane] + ": " + std::to_string(chunks[lane].size()) + " keyframes where " +
              std::to_string(expected) + " were sent";
      return false;
    }
  }
  std::vector<File> in(lanes);
  // Lanes from total on stay unopened; the copy loop does not reach them, as g stays below total.
  for (size_t lane = 0; lane < lanes && lane < total; ++lane) {
    in[lane].reset(std::fopen(parts[lane].c_str(), "rb"));
    if (!in[lane]) {
      error = parts[lane] + ": cannot read it: " + std::strerror(errno);
      return false;
    }
  }
  File o(std::fopen(out.c_str(), "wb"));
  if (!o) {
    error = out + ": cannot write it: " + std::strerror(errno);
    return false;
  }
  // Closes the output before removing it, and ignores a failed removal so that the message keeps
  // the first cause.
  auto fail = [&](std::string why) {
    error = std::move(why);
    o.reset();
    std::error_code ec;
    std::filesystem::remove(out, ec);
    return false;
  };
  std::vector<uint8_t> buffer(1 << 20);
  for (uint64_t g = 0; g < total; ++g) {
    const size_t lane = size_t(g % lanes);
    const H264Chunk& c = chunks[lane][size_t(g / lanes)];
    // The last chunk takes the remainder: for 7 frames in chunks of 3, chunk 2 must hold 7 - 2 * 3
    // = 1.
    const uint64_t expected = g + 1 < total ? chunkFrames : frames - g * chunkFrames;
    if (c.frames != expected) {
      return fail(parts[lane] + ": a chunk of " + std::to_string(c.frames) + " frames where " +
                  std::to_string(expected) + " were sent");
    }
    if (::fseeko(in[lane].get(), off_t(c.offset), SEEK_SET) != 0)
      return fail(parts[lane] + ": cannot read it: " + std::strerror(errno));
    for (uint64_t left = c.size; left > 0;) {
      const size_t n = size_t(std::min<uint64_t>(left, buffer.size()));
      if (std::fread(buffer.data(), 1, n, in[lane].get()) != n)
        return fail(parts[lane] + ": cannot read it: " + std::strerror(errno));
      if (std::fwrite(buffer.data(), 1, n, o.get()) != n)
        return fail(out + ": cannot write it: " + std::strerror(errno));
      left -= n;
    }
  }
  if (std::fflush(o.get()) != 0 || std::ferror(o.get()))
    return fail(out + ": cannot write it: " + std::strerror(errno));
  // Closed by hand because FileCloser drops the result of fclose, and a late write error may show
  // only here. The release keeps the file from being closed twice.
  if (std::fclose(o.release()) != 0)
    return fail(out + ": cannot write it: " + std::strerror(errno));
  return true;
}

}  // namespace host
