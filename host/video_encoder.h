// --video FILE: every frame scaled to 640x480 (4:3, nearest) and piped as raw
// RGB to ffmpeg at the display's 70.086 Hz (25175000/359200 frames a second);
// at the end a second ffmpeg pass muxes the finished WAV in, starting at the
// virtual time the first sound came. Both passes get fixed argument vectors
// and the file names as "file:" URLs, so no name is read as an option or a
// protocol.
#pragma once

#include <string>
#include <vector>

#include "host/child_process.h"
#include "pc/machine.h"

namespace host {

constexpr int kVideoWidth = 640;
constexpr int kVideoHeight = 480;

class VideoEncoder : public pc::FrameSink {
 public:
  ~VideoEncoder() override;
  // Checks for ffmpeg and starts the first pass. False with a message.
  bool start(const std::string& file, std::string& error);
  void frame(const pc::FrameInfo& info) override;
  // Ends the first pass and muxes `audioWav` (empty or without samples: no
  // sound track) at `audioStart` virtual time. Removes the temporary file.
  bool finish(const std::string& audioWav, bool haveAudio, pc::Time audioStart, std::string& error);
  bool running() const { return started_; }
  // The first failure while the frames went to the encoder ("" while none).
  const std::string& firstError() const { return error_; }

  // The containers that take the H.264 + AAC (or, for .webm, VP9 + Opus)
  // the two passes make, by file name extension.
  static bool supportedContainer(const std::string& file);
  static constexpr const char* kContainers = ".mp4, .m4v, .mov, .mkv or .webm";

  // The argument vectors, exposed for tests.
  static std::vector<std::string> firstPassArgs(const std::string& ffmpeg, const std::string& file,
                                                const std::string& partFile);
  static std::vector<std::string> muxArgs(const std::string& ffmpeg, const std::string& file,
                                          const std::string& partFile, const std::string& audioWav,
                                          double audioOffsetSeconds);

 private:
  bool writeAll(const uint8_t* data, size_t size);
  std::string ffmpeg_;
  std::string file_;
  std::string partFile_;
  ChildProcess encoder_;
  bool started_ = false;
  bool failed_ = false;
  uint64_t frames_ = 0;
  pc::Time firstFrameStart_ = 0;
  std::vector<uint8_t> rgb_;
  std::string error_;
};

}  // namespace host
