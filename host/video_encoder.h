// --video FILE: every frame scaled to the video size (1280x960 unless
// --video-size says otherwise; sharp scaling) and piped as raw
// RGB to ffmpeg at the display's 70.086 Hz (25175000/359200 frames a second);
// at the end a second ffmpeg pass muxes the finished WAV in, starting at the
// virtual time the first sound came. Both passes get fixed argument vectors
// and the file names as "file:" URLs, so no name is read as an option or a
// protocol.
#pragma once

#include <string>
#include <vector>

#include "host/child_process.h"
#include "host/sharp_scaler.h"
#include "pc/machine.h"

namespace host {

constexpr int kVideoWidth = 1280;
constexpr int kVideoHeight = 960;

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

  // The argument vectors, exposed for tests.
  static std::vector<std::string> firstPassArgs(const std::string& ffmpeg, const std::string& file,
                                                const std::string& partFile, int width, int height);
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
  int width_ = kVideoWidth, height_ = kVideoHeight;
  uint64_t frames_ = 0;
  pc::Time firstFrameStart_ = 0;
  ArgbPicture picture_, scaled_;
  PictureScaler scaler_;
  std::vector<uint8_t> rgb_;
  std::string error_;
};

}  // namespace host
