/*
 * Decides when a seek has arrived and which keys a restarted run replays. Seeker::reached() tests
 * each frame against the target and switches the seek off at the first hit, while keysBefore()
 * cuts a key log at a frame and leaves no key held.
 */
#include "host/seeking.h"

#include <set>

#include "host/scan_codes.h"

namespace host {

bool Seeker::reached(const pc::FrameInfo& info, const ChapterTable& table) {
  if (!active_) return false;
  bool hit = false;
  switch (target_.kind) {
    case StartPoint::Kind::Frame:
      // At or after, so a skipped frame number still ends the seek.
      hit = info.number >= target_.frame;
      break;
    case StartPoint::Kind::Time:
      hit = info.time >= target_.time;
      break;
    case StartPoint::Kind::NextChapter:
      // Only a chapter that begins with this very frame counts, and it would be the table's last.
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

std::vector<KeyItem> keysBefore(const std::vector<KeyItem>& log, uint64_t frame) {
  std::vector<KeyItem> kept;
  std::set<std::pair<uint8_t, bool>> held;
  for (const KeyItem& item : log) {
    // Items without a frame are the --keys script's, which replays whole.
    if (item.frame && *item.frame >= frame) continue;
    kept.push_back(item);
    std::pair<uint8_t, bool> id{item.key.code, item.key.extended};
    if (item.action == KeyItem::Action::Press)
      held.insert(id);
    else
      held.erase(id);
  }
  // Without these releases a key whose key-up was cut off would stay down for the rest of the run.
  for (auto [code, extended] : held) {
    KeyItem release;
    release.action = KeyItem::Action::Release;
    release.key = {code, extended};
    release.frame = frame;
    release.text = "@" + std::to_string(frame) + ":-" + keyName(release.key);
    kept.push_back(release);
  }
  return kept;
}

}  // namespace host
