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
  // One second of the display's frames: an H.264 video shared by several
  // encoders goes to them in chunks of this many frames, each in turn, and
  // each chunk starts on a keyframe.
  static constexpr int kChunkFrames = 70;
  // Checks for ffmpeg and starts the first pass. False with a message.
  // `encoders`: how many x264 processes share an H.264 video (0: one for
  // every core but the machine's). x264 makes about 400 frames a second at
  // 640x480 on one core and its own threads add little at such sizes, so a
  // long recording is made by several side by side and joined at the end.
  // A .webm has one encoder.
  bool start(const std::string& file, int width, int height, std::string& error, int encoders = 0,
             int chunkFrames = kChunkFrames);
  void frame(const pc::FrameInfo& info) override;
  // Ends the first pass and muxes `audioWav` (empty or without samples: no
  // sound track) at `audioStart` virtual time. Removes the temporary file.
  bool finish(const std::string& audioWav, bool haveAudio, pc::Time audioStart, std::string& error);
  bool running() const { return started_; }
  // The first failure while the frames went to the encoder ("" while none).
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
  // One of several H.264 encoders: a raw stream without B-frames, with a
  // keyframe and the parameter sets every `chunkFrames` frames.
  static std::vector<std::string> laneArgs(const std::string& ffmpeg, const std::string& partFile,
                                           int width, int height, const std::string& preset,
                                           int chunkFrames);
  // The number of H.264 encoders from LUMENF_VIDEO_ENCODERS (1 to 16;
  // unset or empty: 0, one for every core but the machine's); anything
  // else is refused with a message.
  static bool encodersFromEnvironment(int& encoders, std::string& error);
  // `rawH264`: the pictures are a raw H.264 stream (the encoders' joined
  // chunks), timed at the display's rate; else a Matroska file.
  static std::vector<std::string> muxArgs(const std::string& ffmpeg, const std::string& file,
                                          const std::string& partFile, const std::string& audioWav,
                                          double audioOffsetSeconds, bool rawH264 = false);

 private:
  // A frame's picture as the encoder takes it, made by one of the scaling
  // threads; the writer waits for it in frame order.
  struct Prepared {
    std::mutex mutex;
    std::condition_variable made;
    bool ready = false;
    std::vector<uint8_t> yuv;
  };
  // One of several encoders, fed by a thread of its own that scales and
  // pipes its chunks' frames in order.
  struct Lane {
    ChildProcess encoder;
    std::string partFile;
    std::unique_ptr<WorkQueue> feeder;
    // Feeder thread only: the last picture and what was made of it.
    std::shared_ptr<const FramePicture> lastPicture;
    std::vector<uint8_t> lastYuv;
  };
  bool startLanes(int count, std::string& error);
  void feedLane(Lane& lane, const CapturedFrame& frame);
  bool finishLanes(std::string& joined, std::string& error);
  void removeParts();
  // The first failure of any worker wins.
  void fail(std::string error);
  bool writeAll(int fd, const uint8_t* data, size_t size);
  // Scaling thread: the frame scaled and converted.
  void prepare(const CapturedFrame& frame, Prepared& out) const;
  // The frame as the encoder takes it (scaled, YUV 4:2:0), into `yuv`.
  void makeYuv(const CapturedFrame& frame, std::vector<uint8_t>& yuv) const;
  // Writes a frame's YUV to an encoder's pipe; a failure is the run's.
  void pipeYuv(int fd, const std::vector<uint8_t>& yuv);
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
  // Several encoders (empty: the one above, fed by `scalers_` and `worker_`).
  std::vector<std::unique_ptr<Lane>> lanes_;
  int chunkFrames_ = kChunkFrames;
  std::mutex errorMutex_;
  std::string error_;  // set by a worker before failed_, never after it
};

}  // namespace host
