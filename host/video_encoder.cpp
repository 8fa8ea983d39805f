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

#include "host/h264_chunks.h"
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

// A pipe that holds a few whole frames: otherwise every frame is passed on
// 64 KiB at a time, each a wake-up of the encoder and of the writer. Where
// the system refuses, the default pipe serves as well, only slower.
void widenPipe(int fd, int bytes) {
  if (::fcntl(fd, F_SETPIPE_SZ, bytes) < 0) (void)::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

// The encoder's input: raw YUV 4:2:0 frames on its standard input at the
// display's rate.
std::vector<std::string> pipeInputArgs(const std::string& ffmpeg, int width, int height) {
  return {ffmpeg,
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
}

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

bool VideoEncoder::encodersFromEnvironment(int& encoders, std::string& error) {
  encoders = 0;
  const char* value = std::getenv("LUMENF_VIDEO_ENCODERS");
  if (!value || !*value) return true;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(value, &end, 10);
  if (errno == 0 && *end == '\0' && n >= 1 && n <= 16) {
    encoders = int(n);
    return true;
  }
  error = std::string("LUMENF_VIDEO_ENCODERS: not a number of encoders from 1 to 16: \"") + value +
          "\"";
  return false;
}

std::vector<std::string> VideoEncoder::firstPassArgs(const std::string& ffmpeg,
                                                     const std::string& file,
                                                     const std::string& partFile, int width,
                                                     int height, const std::string& preset) {
  std::vector<std::string> args = pipeInputArgs(ffmpeg, width, height);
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

std::vector<std::string> VideoEncoder::laneArgs(const std::string& ffmpeg,
                                                const std::string& partFile, int width, int height,
                                                const std::string& preset, int chunkFrames) {
  std::vector<std::string> args = pipeInputArgs(ffmpeg, width, height);
  // One core each: the encoders run side by side. Closed chunks: no
  // B-frames (a raw stream carries no time stamps to reorder them by), a
  // keyframe exactly every chunk, and the parameter sets before each, so
  // the joined chunks are one stream.
  const std::string keyint = std::to_string(chunkFrames);
  args.insert(
      args.end(),
      {"-c:v", "libx264", "-preset", preset, "-crf", "18", "-threads", "1", "-x264-params",
       "bframes=0:keyint=" + keyint + ":min-keyint=" + keyint + ":scenecut=0:repeat-headers=1",
       "-pix_fmt", "yuv420p", "-f", "h264", "file:" + partFile});
  return args;
}

std::vector<std::string> VideoEncoder::muxArgs(const std::string& ffmpeg, const std::string& file,
                                               const std::string& partFile,
                                               const std::string& audioWav,
                                               double audioOffsetSeconds, bool rawH264) {
  std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  if (rawH264) args.insert(args.end(), {"-f", "h264", "-framerate", "25175000/359200"});
  args.insert(args.end(), {"-i", "file:" + partFile});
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
    if (lanes_.empty()) waitChild(encoder_, ignored);
    for (auto& lane : lanes_) waitChild(lane->encoder, ignored);
    removeParts();
  }
}

void VideoEncoder::removeParts() {
  std::error_code ec;
  std::filesystem::remove(partFile_, ec);
  for (auto& lane : lanes_) std::filesystem::remove(lane->partFile, ec);
}

void VideoEncoder::fail(std::string error) {
  std::lock_guard<std::mutex> lock(errorMutex_);
  if (failed_) return;
  error_ = std::move(error);
  failed_ = true;
}

bool VideoEncoder::start(const std::string& file, int width, int height, std::string& error,
                         int encoders, int chunkFrames) {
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
  if (encoders == 0 && !encodersFromEnvironment(encoders, error)) return false;
  // H.264 and VP9 in 4:2:0 want even sizes.
  if (width < 16 || height < 16 || width > 7680 || height > 4320 || width % 2 || height % 2) {
    error = "--video-size wants even sizes from 16x16 to 7680x4320";
    return false;
  }
  width_ = width;
  height_ = height;
  file_ = file;
  const int lanes =
      isWebm(file) ? 1 : std::clamp(encoders > 0 ? encoders : sideBySideThreads(), 1, 16);
  chunkFrames_ = std::max(1, chunkFrames);
  // Several encoders write raw streams, joined into this one at the end.
  partFile_ = file + (lanes > 1 ? ".part.h264" : ".part.mkv");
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
  if (lanes > 1) return startLanes(lanes, error);
  std::string why;
  if (!startChild(firstPassArgs(ffmpeg_, file_, partFile_, width_, height_, preset_), true,
                  encoder_, why)) {
    std::filesystem::remove(partFile_, ec);
    error = file + ": " + why;
    return false;
  }
  started_ = true;
  widenPipe(encoder_.stdinFd, 4 << 20);
  // Enough frames in flight to ride out the encoder's own buffering, and
  // to keep every scaling thread busy.
  const int threads = sideBySideThreads();
  scalers_ = std::make_unique<WorkQueue>(threads, size_t(threads) * 2);
  worker_ = std::make_unique<WorkQueue>(1, size_t(threads) * 2 + 8);
  return true;
}

void VideoEncoder::stopWorker() {
  for (auto& lane : lanes_) {
    if (lane->feeder) lane->feeder->finish();
    lane->feeder.reset();
  }
  if (scalers_) scalers_->finish();
  scalers_.reset();
  if (worker_) worker_->finish();
  worker_.reset();
}

bool VideoEncoder::startLanes(int count, std::string& error) {
  for (int i = 0; i < count; ++i) {
    auto lane = std::make_unique<Lane>();
    lane->partFile = file_ + ".part" + std::to_string(i) + ".h264";
    std::string why;
    if (!startChild(laneArgs(ffmpeg_, lane->partFile, width_, height_, preset_, chunkFrames_), true,
                    lane->encoder, why)) {
      // The lanes started so far end, and nothing of theirs stays.
      stopWorker();
      std::string ignored;
      for (auto& started : lanes_) waitChild(started->encoder, ignored);
      removeParts();
      std::error_code ec;
      std::filesystem::remove(lane->partFile, ec);
      lanes_.clear();
      error = file_ + ": " + why;
      return false;
    }
    widenPipe(lane->encoder.stdinFd, 2 << 20);
    // A chunk and a little more waits for each encoder, so the machine can
    // hand the next lane its chunk while this one still works on the last.
    lane->feeder = std::make_unique<WorkQueue>(1, size_t(chunkFrames_) + 8);
    lanes_.push_back(std::move(lane));
  }
  started_ = true;
  return true;
}

void VideoEncoder::feedLane(Lane& lane, const CapturedFrame& frame) {
  if (failed_) return;
  if (!lane.lastPicture || frame.picture != lane.lastPicture) {
    makeYuv(frame, lane.lastYuv);
    lane.lastPicture = frame.picture;
  }
  pipeYuv(lane.encoder.stdinFd, lane.lastYuv);
}

void VideoEncoder::makeYuv(const CapturedFrame& frame, std::vector<uint8_t>& yuv) const {
  // Each scaling thread keeps its own tables and buffers.
  thread_local ArgbPicture picture, scaled;
  thread_local PictureScaler scaler;
  framePicture(frame.info(), picture);
  scaler.scale(picture, width_, height_, ScaleMode::Sharp, scaled);
  pictureToYuv420(scaled, yuv);
}

void VideoEncoder::pipeYuv(int fd, const std::vector<uint8_t>& yuv) {
  if (!writeAll(fd, yuv.data(), yuv.size()))
    fail(file_ + ": the encoder stopped taking frames: " + std::strerror(errno));
}

bool VideoEncoder::writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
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
  if (!started_ || failed_ || (!worker_ && lanes_.empty())) return;
  if (frames_ == 0) {
    // The frame began 400 lines before it was handed over.
    firstFrameStart_ =
        pc::timeOfDots(std::max<int64_t>(0, pc::dotsAt(info.time) - 400 * pc::kDotsPerLine));
  }
  auto f = std::make_shared<const CapturedFrame>(copier_.copy(info));
  if (!lanes_.empty()) {
    Lane& lane = *lanes_[size_t(frames_ / uint64_t(chunkFrames_) % lanes_.size())];
    lane.feeder->submit([this, &lane, f] { feedLane(lane, *f); });
    ++frames_;
    return;
  }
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
  std::vector<uint8_t> yuv;
  if (!failed_) makeYuv(frame, yuv);
  std::lock_guard<std::mutex> lock(out.mutex);
  out.yuv = std::move(yuv);
  out.ready = true;
  out.made.notify_all();
}

void VideoEncoder::pipeFrame(Prepared& prepared) {
  std::unique_lock<std::mutex> lock(prepared.mutex);
  prepared.made.wait(lock, [&] { return prepared.ready; });
  if (failed_ || prepared.yuv.empty()) return;
  pipeYuv(encoder_.stdinFd, prepared.yuv);
}

bool VideoEncoder::finish(const std::string& audioWav, bool haveAudio, pc::Time audioStart,
                          std::string& error) {
  if (!started_) return true;
  stopWorker();
  started_ = false;
  std::string why;
  bool ok = true;
  if (lanes_.empty()) {
    ok = waitChild(encoder_, why);
  } else {
    for (auto& lane : lanes_) {
      std::string laneWhy;
      if (!waitChild(lane->encoder, laneWhy) && ok) {
        ok = false;
        why = laneWhy;
      }
    }
  }
  std::error_code ec;
  if (ok && !failed_ && frames_ > 0 && !lanes_.empty()) {
    std::vector<std::string> parts;
    for (auto& lane : lanes_) parts.push_back(lane->partFile);
    std::string joinError;
    const bool joined =
        interleaveH264Chunks(parts, frames_, uint32_t(chunkFrames_), partFile_, joinError);
    for (auto& lane : lanes_) std::filesystem::remove(lane->partFile, ec);
    if (!joined) {
      error = file_ + ": joining the encoders' chunks failed: " + joinError;
      return false;
    }
  }
  if (!ok || failed_ || frames_ == 0) {
    removeParts();
    error = !error_.empty() ? error_
            : frames_ == 0  ? file_ + ": no frames to encode"
                            : file_ + ": ffmpeg " + why;
    return false;
  }
  double offset = double(audioStart - firstFrameStart_) / double(pc::kSecond);
  ChildProcess mux;
  ok = startChild(muxArgs(ffmpeg_, file_, partFile_, haveAudio ? audioWav : std::string(), offset,
                          !lanes_.empty()),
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
