#include "host/capture.h"

#include <filesystem>

#include "host/fnv_hash.h"
#include "host/indexed_png.h"

namespace host {

FrameHashes frameHashes(const pc::FrameInfo& info) {
  FrameHashes h;
  if (info.pixels && info.width > 0 && info.height > 0) {
    h.pixels = fnv1a64(info.pixels, size_t(info.width) * size_t(info.height));
  } else {
    h.pixels = kFnvOffset;
  }
  h.dac = info.dac ? fnv1a64(info.dac, 768) : kFnvOffset;
  if (info.lineDac && info.height > 0) {
    // The DAC changed while the frame was shown: every line's DAC counts.
    h.dac = kFnvOffset;
    for (int y = 0; y < info.height; ++y) h.dac = fnv1a64(info.lineDac[y], 768, h.dac);
  }
  return h;
}

std::string frameLogLine(const pc::FrameInfo& info) {
  return frameLogLine(info, frameHashes(info));
}

std::string frameLogLine(const pc::FrameInfo& info, const FrameHashes& h) {
  std::string program = info.program.empty() ? std::string("-") : std::string(info.program);
  return std::to_string(info.number) + "\t" + std::to_string(info.time / pc::kMicrosecond) + "\t" +
         program + "\t" + hex64(h.pixels) + "\t" + hex64(h.dac);
}

std::string framePngName(uint64_t frame) {
  char name[40];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
  return name;
}

FrameCapture::~FrameCapture() {
  std::string ignored;
  close(ignored);
}

bool FrameCapture::open(const std::string& dir, const PngSelection& png, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = dir + ": cannot create the record folder" + (ec ? ": " + ec.message() : "");
    return false;
  }
  dir_ = dir;
  png_ = png;
  std::string path = (std::filesystem::path(dir) / "frames.tsv").string();
  std::string why;
  if (!log_.open(path, why) || !log_.append(std::string(kFrameLogHeader) + "\n", why)) {
    error = path + ": cannot create: " + why;
    return false;
  }
  return true;
}

void FrameCapture::fail(const std::string& message) {
  if (firstError_.empty()) firstError_ = message;
}

void FrameCapture::frame(const pc::FrameInfo& info) {
  // After a failure the record is over: nothing more is written.
  if (!firstError_.empty()) return;
  if (log_.isOpen()) {
    // A repeated frame hashes as the last one did, without reading it again.
    if (!info.repeat || !haveLast_) last_ = frameHashes(info);
    haveLast_ = true;
    // One whole line at a time, so a run that is cut short leaves a
    // readable log.
    std::string error;
    if (!log_.append(frameLogLine(info, last_) + "\n", error)) fail(error);
  }
  if (png_.wants(info.number) && info.pixels && info.dac) {
    std::string path = (std::filesystem::path(dir_) / framePngName(info.number)).string();
    std::string error;
    if (!writeIndexedPng(path, {info.width, info.height, info.pixels, info.dac, info.lineDac},
                         error)) {
      fail(error);
    }
  }
}

bool FrameCapture::close(std::string& error) {
  std::string closeError;
  if (!log_.close(closeError)) fail(closeError);
  if (!firstError_.empty()) {
    error = firstError_;
    return false;
  }
  return true;
}

void AudioCapture::configure(int rate, int channels) {
  if (closed_) return;
  if (!wav_.isOpen()) {
    std::string error;
    if (!wav_.open(path_, rate, channels, error)) {
      if (firstError_.empty()) firstError_ = error;
      closed_ = true;
      return;
    }
  }
  converter_.setFormats(rate, channels, wav_.rate(), wav_.channels());
}

void AudioCapture::write(const int16_t* samples, size_t frames) {
  if (!wav_.isOpen()) return;
  std::string error;
  bool ok = true;
  if (converter_.passThrough()) {
    ok = wav_.write(samples, frames, error);
  } else {
    buffer_.clear();
    converter_.convert(samples, frames, buffer_);
    ok = wav_.write(buffer_.data(), buffer_.size() / size_t(wav_.channels()), error);
  }
  if (!ok) {
    if (firstError_.empty()) firstError_ = error;
    std::string ignored;
    wav_.close(ignored);
    closed_ = true;
  }
}

bool AudioCapture::close(std::string& error) {
  if (!closed_ && !wav_.isOpen()) {
    // No sound at all: still a valid, empty file.
    std::string openError;
    if (!wav_.open(path_, 44100, 2, openError) && firstError_.empty()) firstError_ = openError;
  }
  std::string closeError;
  if (!wav_.close(closeError) && firstError_.empty()) firstError_ = closeError;
  closed_ = true;
  if (!firstError_.empty()) {
    error = firstError_;
    return false;
  }
  return true;
}

}  // namespace host
