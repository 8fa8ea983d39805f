// A seek: the run goes on without picture and sound (as fast as the host
// can) until the frame where the target begins, which is then the first one
// shown. A chapter begins at its first frame, a time at the first frame
// shown at or after it, a frame number at that frame.
#pragma once

#include "host/chapters.h"

namespace host {

class Seeker {
 public:
  void seekTo(const StartPoint& target) {
    target_ = target;
    active_ = true;
  }
  void cancel() { active_ = false; }
  bool active() const { return active_; }
  const StartPoint& target() const { return target_; }
  // Called for every frame once `table` has seen it. True (and the seek is
  // over) when this frame is the target.
  bool reached(const pc::FrameInfo& info, const ChapterTable& table);

 private:
  StartPoint target_;
  bool active_ = false;
};

}  // namespace host
