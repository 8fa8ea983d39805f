// A frame copied out of the machine for the capture's worker threads: the
// picture (pixels, DAC, the DAC of every line when it changed mid-frame)
// lives as long as a worker needs it, and a frame that repeats its
// predecessor shares that copy instead of making another (a frame whose DAC
// alone changed shares the pixels).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

struct FramePicture {
  int width = 0;
  int height = 0;
  std::shared_ptr<const std::vector<uint8_t>> pixels;  // empty: the frame had none
  std::array<uint8_t, 768> dac{};
  bool hasDac = false;
  std::vector<uint8_t> lineDacs;  // height x 768 when the DAC changed mid-frame
  std::vector<const uint8_t*> lineDacPointers;
};

struct CapturedFrame {
  uint64_t number = 0;
  pc::Time time = 0;
  std::string program;
  std::shared_ptr<const FramePicture> picture;
  // A view in the machine's terms, valid while this object lives.
  pc::FrameInfo info() const;
};

class FrameCopier {
 public:
  CapturedFrame copy(const pc::FrameInfo& info);

 private:
  std::shared_ptr<const FramePicture> last_;
};

}  // namespace host
