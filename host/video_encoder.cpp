#include "host/video_encoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/yuv_frame.h"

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

bool VideoEncoder::supportedContainer(const std::string& file) {
  for (const char* extension : {".mp4", ".m4v", ".mov", ".mkv", ".webm"})
    if (endsWith(file, extension)) return true;
  return false;
}

bool VideoEncoder::presetFromEnvironment(std::string& preset, std::string& error) {
  preset = kDefaultPreset;
  const char* value = std::getenv("LUMENF_VIDEO_PRESET");
  if (!value || !*value) return true;
  // Only x264's own names reach ffmpeg's argument vector.
  static const char* const kPresets[] = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                         "medium",    "slow",      "slower",   "veryslow"};
  for (const char* p : kPresets) {
    if (std::strcmp(value, p) == 0) {
      preset = p;
      return true;
    }
  }
  error = std::string("LUMENF_VIDEO_PRESET: not an x264 preset: \"") + value +
          "\" (ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, veryslow)";
  return false;
}

std::vector<std::string> VideoEncoder::firstPassArgs(const std::string& ffmpeg,
                                                     const std::string& file,
                                                     const std::string& partFile, int width,
                                                     int height, const std::string& preset) {
  std::vector<std::string> args = {ffmpeg,
                                   "-hide_banner",
                                   "-loglevel",
                                   "error",
                                   "-y",
                                   "-f",
                                   "rawvideo",
                                   "-pixel_format",
                                   "yuv420p",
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
    // Every core for the encoder: the whole run waits on it.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", preset, "-crf", "18", "-threads", "0"});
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
  stopWorker();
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
  // Refused before the run: ffmpeg would find out only at the end, after
  // minutes of encoding, or make a file nothing plays.
  if (!supportedContainer(file)) {
    error = "--video " + file + ": the file name must end in " + kContainers;
    return false;
  }
  if (!presetFromEnvironment(preset_, error)) return false;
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
  if (!startChild(firstPassArgs(ffmpeg_, file_, partFile_, width_, height_, preset_), true,
                  encoder_, why)) {
    std::filesystem::remove(partFile_, ec);
    error = file + ": " + why;
    return false;
  }
  started_ = true;
  // A pipe that holds a few whole frames: otherwise every frame is passed
  // on 64 KiB at a time, each a wake-up of the encoder and of the writer.
  // Where the system refuses, the default pipe serves as well, only slower.
  if (::fcntl(encoder_.stdinFd, F_SETPIPE_SZ, 4 << 20) < 0)
    (void)::fcntl(encoder_.stdinFd, F_SETPIPE_SZ, 1 << 20);
  // Enough frames in flight to ride out the encoder's own buffering, and
  // to keep every scaling thread busy.
  const int threads = sideBySideThreads();
  scalers_ = std::make_unique<WorkQueue>(threads, size_t(threads) * 2);
  worker_ = std::make_unique<WorkQueue>(1, size_t(threads) * 2 + 8);
  return true;
}

void VideoEncoder::stopWorker() {
  if (scalers_) scalers_->finish();
  scalers_.reset();
  if (worker_) worker_->finish();
  worker_.reset();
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
  if (!started_ || failed_ || !worker_) return;
  if (frames_ == 0) {
    // The frame began 400 lines before it was handed over.
    firstFrameStart_ =
        pc::timeOfDots(std::max<int64_t>(0, pc::dotsAt(info.time) - 400 * pc::kDotsPerLine));
  }
  auto f = std::make_shared<const CapturedFrame>(copier_.copy(info));
  // A repeated frame is the last one's picture again: the same bytes.
  if (!lastPrepared_ || f->picture != lastPicture_) {
    auto made = std::make_shared<Prepared>();
    scalers_->submit([this, f, made] { prepare(*f, *made); });
    lastPrepared_ = std::move(made);
    lastPicture_ = f->picture;
  }
  worker_->submit([this, p = lastPrepared_] { pipeFrame(*p); });
  ++frames_;
}

void VideoEncoder::prepare(const CapturedFrame& frame, Prepared& out) const {
  // Each scaling thread keeps its own tables and buffers.
  thread_local ArgbPicture picture, scaled;
  thread_local PictureScaler scaler;
  std::vector<uint8_t> yuv;
  if (!failed_) {
    framePicture(frame.info(), picture);
    scaler.scale(picture, width_, height_, ScaleMode::Sharp, scaled);
    pictureToYuv420(scaled, yuv);
  }
  std::lock_guard<std::mutex> lock(out.mutex);
  out.yuv = std::move(yuv);
  out.ready = true;
  out.made.notify_all();
}

void VideoEncoder::pipeFrame(Prepared& prepared) {
  std::unique_lock<std::mutex> lock(prepared.mutex);
  prepared.made.wait(lock, [&] { return prepared.ready; });
  if (failed_ || prepared.yuv.empty()) return;
  if (!writeAll(prepared.yuv.data(), prepared.yuv.size())) {
    error_ = file_ + ": the encoder stopped taking frames: " + std::strerror(errno);
    failed_ = true;
  }
}

bool VideoEncoder::finish(const std::string& audioWav, bool haveAudio, pc::Time audioStart,
                          std::string& error) {
  if (!started_) return true;
  stopWorker();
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
  if (!ok) {
    // The pictures are encoded: they stay, and a half-made file goes.
    std::filesystem::remove(file_, ec);
    error = file_ + ": muxing the sound failed: ffmpeg " + why +
            "; the pictures without sound are in " + partFile_;
    return false;
  }
  std::filesystem::remove(partFile_, ec);
  return true;
}

}  // namespace host
