// --video FILE: every frame scaled to the video size (1280x960 unless
// --video-size says otherwise; sharp scaling) and piped as raw YUV 4:2:0 to
// ffmpeg at the display's 70.086 Hz (25175000/359200 frames a second);
// at the end a second ffmpeg pass muxes the finished WAV in, starting at the
// virtual time the first sound came. Both passes get fixed argument vectors
// and the file names as "file:" URLs, so no name is read as an option or a
// protocol.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/child_process.h"
#include "host/frame_copy.h"
#include "host/sharp_scaler.h"
#include "host/work_queue.h"
#include "pc/machine.h"

namespace host {

constexpr int kVideoWidth = 1280;
constexpr int kVideoHeight = 960;

// Scaling and piping run on a worker thread (in frame order, behind a
// bounded queue), so the machine waits for the encoder only when it is
// that far ahead.
class VideoEncoder : public pc::FrameSink {
 public:
  ~VideoEncoder() override;
  // Checks for ffmpeg and starts the first pass. False with a message.
  bool start(const std::string& file, int width, int height, std::string& error);
  void frame(const pc::FrameInfo& info) override;
  // Ends the first pass and muxes `audioWav` (empty or without samples: no
  // sound track) at `audioStart` virtual time. Removes the temporary file.
  bool finish(const std::string& audioWav, bool haveAudio, pc::Time audioStart, std::string& error);
  bool running() const { return started_; }
  // The first failure while the frames went to the encoder ("" while none).
  // The worker sets error_ before failed_, and never again after it.
  std::string firstError() const { return failed_ ? error_ : std::string(); }

  // The containers that take the H.264 + AAC (or, for .webm, VP9 + Opus)
  // the two passes make, by file name extension.
  static bool supportedContainer(const std::string& file);
  static constexpr const char* kContainers = ".mp4, .m4v, .mov, .mkv or .webm";

  // The argument vectors, exposed for tests. `preset`: the x264 preset
  // (H.264 only).
  static std::vector<std::string> firstPassArgs(const std::string& ffmpeg, const std::string& file,
                                                const std::string& partFile, int width, int height,
                                                const std::string& preset = kDefaultPreset);
  static constexpr const char* kDefaultPreset = "veryfast";
  // The x264 preset from LUMENF_VIDEO_PRESET when it names one (a faster
  // one for long recordings); anything else is refused with a message.
  static bool presetFromEnvironment(std::string& preset, std::string& error);
  static std::vector<std::string> muxArgs(const std::string& ffmpeg, const std::string& file,
                                          const std::string& partFile, const std::string& audioWav,
                                          double audioOffsetSeconds);

 private:
  // A frame's picture as the encoder takes it, made by one of the scaling
  // threads; the writer waits for it in frame order.
  struct Prepared {
    std::mutex mutex;
    std::condition_variable made;
    bool ready = false;
    std::vector<uint8_t> yuv;
  };
  bool writeAll(const uint8_t* data, size_t size);
  // Scaling thread: the frame scaled and converted.
  void prepare(const CapturedFrame& frame, Prepared& out) const;
  // Writer: the prepared frame, once made, written to the encoder.
  void pipeFrame(Prepared& prepared);
  // Ends the worker after the frames it has.
  void stopWorker();
  std::string ffmpeg_;
  std::string preset_ = kDefaultPreset;
  std::string file_;
  std::string partFile_;
  ChildProcess encoder_;
  bool started_ = false;
  std::atomic<bool> failed_{false};
  int width_ = kVideoWidth, height_ = kVideoHeight;
  uint64_t frames_ = 0;
  pc::Time firstFrameStart_ = 0;
  FrameCopier copier_;
  // Scaling runs side by side on `scalers_`; `worker_` writes in order.
  std::unique_ptr<WorkQueue> scalers_;
  std::unique_ptr<WorkQueue> worker_;
  // Machine's thread only: the last picture handed over and what is made
  // of it (a repeat is written from the same bytes).
  std::shared_ptr<const FramePicture> lastPicture_;
  std::shared_ptr<Prepared> lastPrepared_;
  std::string error_;  // set by the worker before failed_
};

}  // namespace host
