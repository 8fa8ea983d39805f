#include "host/video_encoder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace host {
namespace {

bool endsWith(std::string s, const std::string& suffix) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isWebm(const std::string& file) { return endsWith(file, ".webm"); }

}  // namespace

std::vector<std::string> VideoEncoder::firstPassArgs(const std::string& ffmpeg,
                                                     const std::string& file,
                                                     const std::string& partFile, int width,
                                                     int height) {
  std::vector<std::string> args = {ffmpeg,
                                   "-hide_banner",
                                   "-loglevel",
                                   "error",
                                   "-y",
                                   "-f",
                                   "rawvideo",
                                   "-pixel_format",
                                   "rgb24",
                                   "-video_size",
                                   std::to_string(width) + "x" + std::to_string(height),
                                   "-framerate",
                                   "25175000/359200",
                                   "-i",
                                   "pipe:0"};
  if (isWebm(file)) {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                             "-b:v", "0", "-crf", "30"});
  } else {
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18"});
  }
  args.insert(args.end(), {"-pix_fmt", "yuv420p", "-f", "matroska", "file:" + partFile});
  return args;
}

std::vector<std::string> VideoEncoder::muxArgs(const std::string& ffmpeg, const std::string& file,
                                               const std::string& partFile,
                                               const std::string& audioWav,
                                               double audioOffsetSeconds) {
  std::vector<std::string> args = {ffmpeg,     "-hide_banner", "-loglevel", "error",
                                   "-nostdin", "-y",           "-i",        "file:" + partFile};
  if (!audioWav.empty()) {
    if (audioOffsetSeconds > 0) {
      char offset[32];
      std::snprintf(offset, sizeof offset, "%.6f", audioOffsetSeconds);
      args.insert(args.end(), {"-itsoffset", offset});
    }
    args.insert(args.end(), {"-i", "file:" + audioWav, "-map", "0:v:0", "-map", "1:a:0"});
  }
  args.insert(args.end(), {"-c:v", "copy"});
  if (!audioWav.empty()) {
    if (isWebm(file)) {
      args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k"});
    } else {
      args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    }
  }
  args.push_back("file:" + file);
  return args;
}

VideoEncoder::~VideoEncoder() {
  if (started_) {
    std::string ignored;
    waitChild(encoder_, ignored);
    std::error_code ec;
    std::filesystem::remove(partFile_, ec);
  }
}

bool VideoEncoder::start(const std::string& file, int width, int height, std::string& error) {
  if (file.empty()) {
    error = "--video needs a file name";
    return false;
  }
  // H.264 and VP9 in 4:2:0 want even sizes.
  if (width < 16 || height < 16 || width > 7680 || height > 4320 || width % 2 || height % 2) {
    error = "--video-size wants even sizes from 16x16 to 7680x4320";
    return false;
  }
  width_ = width;
  height_ = height;
  file_ = file;
  partFile_ = file + ".part.mkv";
  // ffmpeg would only find out at the first frame: try the folder now.
  std::FILE* probe = std::fopen(partFile_.c_str(), "wb");
  if (!probe) {
    error = file + ": cannot write there: " + std::strerror(errno);
    return false;
  }
  std::fclose(probe);
  std::error_code ec;
  ffmpeg_ = findOnPath("ffmpeg");
  if (ffmpeg_.empty()) {
    std::filesystem::remove(partFile_, ec);
    error = "--video needs ffmpeg, which is not on PATH (Debian package ffmpeg)";
    return false;
  }
  // A dead encoder must not kill the run through SIGPIPE; write() reports it.
  std::signal(SIGPIPE, SIG_IGN);
  std::string why;
  if (!startChild(firstPassArgs(ffmpeg_, file_, partFile_, width_, height_), true, encoder_, why)) {
    std::filesystem::remove(partFile_, ec);
    error = file + ": " + why;
    return false;
  }
  started_ = true;
  return true;
}

bool VideoEncoder::writeAll(const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(encoder_.stdinFd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

void VideoEncoder::frame(const pc::FrameInfo& info) {
  if (!started_ || failed_) return;
  if (frames_ == 0) {
    // The frame began 400 lines before it was handed over.
    firstFrameStart_ =
        pc::timeOfDots(std::max<int64_t>(0, pc::dotsAt(info.time) - 400 * pc::kDotsPerLine));
  }
  // A repeated frame is the last one's picture again: send the same bytes.
  if (!info.repeat || rgb_.empty()) {
    framePicture(info, picture_);
    scaler_.scale(picture_, width_, height_, ScaleMode::Sharp, scaled_);
    rgb_.resize(scaled_.pixels.size() * 3);
    uint8_t* p = rgb_.data();
    for (uint32_t c : scaled_.pixels) {
      *p++ = uint8_t(c >> 16);
      *p++ = uint8_t(c >> 8);
      *p++ = uint8_t(c);
    }
  }
  if (!writeAll(rgb_.data(), rgb_.size())) {
    failed_ = true;
    error_ = file_ + ": the encoder stopped taking frames: " + std::strerror(errno);
    std::fprintf(stderr, "lumenf: %s\n", error_.c_str());
    return;
  }
  ++frames_;
}

bool VideoEncoder::finish(const std::string& audioWav, bool haveAudio, pc::Time audioStart,
                          std::string& error) {
  if (!started_) return true;
  started_ = false;
  std::string why;
  bool ok = waitChild(encoder_, why);
  std::error_code ec;
  if (!ok || failed_ || frames_ == 0) {
    std::filesystem::remove(partFile_, ec);
    error = !error_.empty() ? error_
            : frames_ == 0  ? file_ + ": no frames to encode"
                            : file_ + ": ffmpeg " + why;
    return false;
  }
  double offset = double(audioStart - firstFrameStart_) / double(pc::kSecond);
  ChildProcess mux;
  ok = startChild(muxArgs(ffmpeg_, file_, partFile_, haveAudio ? audioWav : std::string(), offset),
                  false, mux, why) &&
       waitChild(mux, why);
  std::filesystem::remove(partFile_, ec);
  if (!ok) {
    error = file_ + ": muxing the sound failed: ffmpeg " + why;
    return false;
  }
  return true;
}

}  // namespace host
