// A seek: the run goes on without picture and sound (as fast as the host
// can) until the frame where the target begins, which is then the first one
// shown. A chapter begins at its first frame, a time at the first frame
// shown at or after it, a frame number at that frame.
#pragma once

#include <vector>

#include "host/chapters.h"
#include "host/key_script.h"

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

// The keys a run started again by a seek back to `frame` replays: the
// --keys script's items and those typed before the frame, with a release at
// the frame for every typed key still held then.
std::vector<KeyItem> keysBefore(const std::vector<KeyItem>& items, uint64_t frame);

}  // namespace host
