// Headless capture into the record folder: the frame log frames.tsv (one
// line a frame: number, virtual time in µs, innermost program or "-", FNV-1a
// hashes of the 8-bit scan-out and of the DAC), the PNG frames asked for and
// the sound. A frame whose DAC changed while it was shown hashes the DAC of
// every scan line in turn (height x 768 bytes) instead of the one DAC.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/frame_copy.h"
#include "host/host.h"
#include "host/line_file.h"
#include "host/sound_converter.h"
#include "host/wav_writer.h"
#include "host/work_queue.h"
#include "pc/machine.h"

namespace host {

constexpr const char* kFrameLogHeader = "frame\tt_us\tprogram\tpixels_fnv1a\tdac_fnv1a";

// FNV-1a of the 8-bit scan-out and of the DAC (every line's DAC in turn
// when it changed mid-frame).
struct FrameHashes {
  uint64_t pixels = 0;
  uint64_t dac = 0;
};
FrameHashes frameHashes(const pc::FrameInfo& info);
uint64_t pixelsHash(const pc::FrameInfo& info);
uint64_t dacHash(const pc::FrameInfo& info);
// The frame log line of one frame (without newline).
std::string frameLogLine(const pc::FrameInfo& info);
std::string frameLogLine(const pc::FrameInfo& info, const FrameHashes& hashes);
// "frame-000042.png"
std::string framePngName(uint64_t frame);

// The hashing and writing of the log run on a worker thread of its own (in
// frame order), the PNG encoding on a pool of them; the machine's thread
// only copies each new picture.
class FrameCapture : public pc::FrameSink {
 public:
  ~FrameCapture() override;
  // Creates `dir` (and its parents) and frames.tsv in it.
  bool open(const std::string& dir, const PngSelection& png, std::string& error);
  void frame(const pc::FrameInfo& info) override;
  // Finishes the queued work, flushes and closes; the first write error of
  // the run, if any, is returned in `error`.
  bool close(std::string& error);
  // The first failure of the run ("" while there is none); after it nothing
  // more is written.
  // Safe to ask from the machine's thread while the workers run.
  std::string firstError() const;

 private:
  void fail(const std::string& message);
  void logFrame(const CapturedFrame& frame);
  void writePng(const CapturedFrame& frame);
  std::string dir_;
  PngSelection png_;
  LineFile log_;  // written by the log worker only
  mutable std::mutex errorMutex_;
  std::atomic<bool> failed_{false};
  std::string firstError_;
  FrameCopier copier_;
  // Log worker only: the last picture and its hashes, for frames that
  // repeat it or share its pixels.
  std::shared_ptr<const FramePicture> lastPicture_;
  FrameHashes last_;
  std::unique_ptr<WorkQueue> logQueue_;
  std::unique_ptr<WorkQueue> pngQueue_;
};

// The machine's sound as one WAV file in the format of the first
// `configure`. A later change of format is converted into the file's
// format, so the file stays one unbroken timeline of the run. A run that
// never made a sound gets an empty 44.1 kHz stereo file.
class AudioCapture : public pc::SoundSink {
 public:
  explicit AudioCapture(std::string path) : path_(std::move(path)) {}
  void configure(int rate, int channels) override;
  void write(const int16_t* samples, size_t frames) override;
  bool close(std::string& error);
  const std::string& firstError() const { return firstError_; }
  const std::string& path() const { return path_; }
  bool started() const { return wav_.isOpen() || closed_; }

 private:
  std::string path_;
  WavWriter wav_;
  SoundConverter converter_;
  std::vector<int16_t> buffer_;
  bool closed_ = false;
  std::string firstError_;
};

}  // namespace host
