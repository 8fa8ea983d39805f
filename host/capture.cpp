/*
 * Turns a run's frames and sound into files on disk. FrameCapture copies a frame on the calling
 * thread and hands that copy to a log queue and, for selected frames, to a PNG queue. The first
 * failure is kept and stops further output, and close() drains the queues before it reports.
 * AudioCapture works directly on its caller's thread, opening the WAV on the first configure() and
 * converting later formats to that one.
 */
#include "host/capture.h"

#include <filesystem>

#include "host/fnv_hash.h"
#include "host/indexed_png.h"

namespace host {

uint64_t pixelsHash(const pc::FrameInfo& info) {
  if (info.pixels && info.width > 0 && info.height > 0)
    return fnv1a64(info.pixels, size_t(info.width) * size_t(info.height));
  // No picture hashes like zero bytes: the FNV starting value.
  return kFnvOffset;
}

uint64_t dacHash(const pc::FrameInfo& info) {
  if (info.lineDac && info.height > 0) {
    // The DAC changed while the frame was shown: every line's DAC counts.
    uint64_t h = kFnvOffset;
    // Passing h back in chains the lines into one hash, so 400 lines count as a single run of
    // 307200 bytes and their order matters.
    for (int y = 0; y < info.height; ++y) h = fnv1a64(info.lineDac[y], 768, h);
    return h;
  }
  return info.dac ? fnv1a64(info.dac, 768) : kFnvOffset;
}

FrameHashes frameHashes(const pc::FrameInfo& info) { return {pixelsHash(info), dacHash(info)}; }

std::string frameLogLine(const pc::FrameInfo& info) {
  return frameLogLine(info, frameHashes(info));
}

std::string frameLogLine(const pc::FrameInfo& info, const FrameHashes& h) {
  std::string program = info.program.empty() ? std::string("-") : std::string(info.program);
  // The integer division drops any part of a microsecond.
  return std::to_string(info.number) + "\t" + std::to_string(info.time / pc::kMicrosecond) + "\t" +
         program + "\t" + hex64(h.pixels) + "\t" + hex64(h.dac);
}

std::string framePngName(uint64_t frame) {
  char name[40];
  // Six digits is a minimum width; even a 20-digit number needs just 31 of the 40 bytes.
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
  return name;
}

FrameCapture::~FrameCapture() {
  std::string ignored;
  // Queued jobs use this object's members, so they must finish before those are destroyed. The
  // error is lost here; a caller who wants it calls close() first.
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
  // The header goes in before the log worker exists, so it precedes all frame lines.
  if (!log_.open(path, why) || !log_.append(std::string(kFrameLogHeader) + "\n", why)) {
    error = path + ": cannot create: " + why;
    return false;
  }
  // A few dozen frames in flight keep every worker busy in a few MB.
  logQueue_ = std::make_unique<WorkQueue>(1, 64);
  if (png_.kind != PngSelection::Kind::None) {
    const int threads = sideBySideThreads();
    pngQueue_ = std::make_unique<WorkQueue>(threads, size_t(threads) * 2);
  }
  return true;
}

void FrameCapture::fail(const std::string& message) {
  std::lock_guard<std::mutex> lock(errorMutex_);
  if (firstError_.empty()) firstError_ = message;
  // Stored after the message, so a reader that sees the flag also finds the text.
  failed_.store(true, std::memory_order_release);
}

std::string FrameCapture::firstError() const {
  if (!failed_.load(std::memory_order_acquire)) return {};
  std::lock_guard<std::mutex> lock(errorMutex_);
  return firstError_;
}

void FrameCapture::frame(const pc::FrameInfo& info) {
  // After a failure the record is over: nothing more is written.
  if (failed_.load(std::memory_order_acquire)) return;
  const bool png = pngQueue_ && png_.wants(info.number) && info.pixels && info.dac;
  if (!log_.isOpen() && !png) return;
  // Copied before returning, because the caller may reuse its buffers. Both queues can share the
  // copy, and the last job to finish frees it.
  auto f = std::make_shared<const CapturedFrame>(copier_.copy(info));
  if (log_.isOpen()) logQueue_->submit([this, f] { logFrame(*f); });
  if (png) pngQueue_->submit([this, f] { writePng(*f); });
}

void FrameCapture::logFrame(const CapturedFrame& frame) {
  // Jobs queued before a failure still run, but write nothing.
  if (failed_.load(std::memory_order_acquire)) return;
  const pc::FrameInfo info = frame.info();
  // A repeated picture hashes as it did; one that shares the pixels of the
  // last one only hashes its DAC again.
  if (frame.picture != lastPicture_) {
    if (lastPicture_ && frame.picture && frame.picture->pixels &&
        frame.picture->pixels == lastPicture_->pixels) {
      last_.dac = dacHash(info);
    } else {
      last_ = frameHashes(info);
    }
    // Holding the picture also keeps its address from being reused, which the pointer comparison
    // above relies on.
    lastPicture_ = frame.picture;
  }
  // One whole line at a time, so a run that is cut short leaves a readable
  // log.
  std::string error;
  if (!log_.append(frameLogLine(info, last_) + "\n", error)) fail(error);
}

void FrameCapture::writePng(const CapturedFrame& frame) {
  const pc::FrameInfo info = frame.info();
  std::string path = (std::filesystem::path(dir_) / framePngName(info.number)).string();
  std::string error;
  if (!writeIndexedPng(path, {info.width, info.height, info.pixels, info.dac, info.lineDac},
                       error)) {
    fail(error);
  }
}

bool FrameCapture::close(std::string& error) {
  // Both queues drain before the log closes, since their jobs may still append to it or report an
  // error.
  if (pngQueue_) pngQueue_->finish();
  if (logQueue_) logQueue_->finish();
  std::string closeError;
  if (log_.isOpen() && !log_.close(closeError)) fail(closeError);
  // Taken only after fail(), which locks the same non-recursive mutex.
  std::lock_guard<std::mutex> lock(errorMutex_);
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
      // A failed open is final: later calls neither retry nor create an empty file at close.
      closed_ = true;
      return;
    }
  }
  // The target is the file's own format, fixed by the first successful open.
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
    // The writer counts frames, not samples: 8 stereo samples are 4 frames.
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
  // From here configure() can't open the file again, and a repeated close() doesn't create one.
  closed_ = true;
  if (!firstError_.empty()) {
    error = firstError_;
    return false;
  }
  return true;
}

}  // namespace host
