#include "host/seeking.h"

namespace host {

bool Seeker::reached(const pc::FrameInfo& info, const ChapterTable& table) {
  if (!active_) return false;
  bool hit = false;
  switch (target_.kind) {
    case StartPoint::Kind::Frame:
      hit = info.number >= target_.frame;
      break;
    case StartPoint::Kind::Time:
      hit = info.time >= target_.time;
      break;
    case StartPoint::Kind::NextChapter:
      hit = !table.chapters.empty() && table.chapters.back().frame == info.number;
      break;
    case StartPoint::Kind::Chapter:
      // The chapters that begin with this frame are at the end of the table.
      for (auto it = table.chapters.rbegin(); it != table.chapters.rend(); ++it) {
        if (it->frame != info.number) break;
        hit = hit || target_.names(*it);
      }
      break;
  }
  if (hit) active_ = false;
  return hit;
}

}  // namespace host
