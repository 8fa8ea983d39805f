/*
 * Holds typed keys back until a frame begins, then passes them to the target. A key is stamped
 * with its frame and filed twice: in waiting_, which advanceTo empties from the front, and in
 * log_, from which keysBefore can cut a replay. Nothing reaches the target until advanceTo gets a
 * late enough time.
 */
#include "host/window_keys.h"

#include <algorithm>
#include <set>

namespace host {

void WindowKeys::queue(KeyItem::Action action, KeyCode key) {
  // The frame after the one being scanned out now.
  uint64_t frame = uint64_t(pc::dotsAt(machine_.now()) / pc::kDotsPerFrame) + 1;
  // Frames in waiting_ never go down, so nextEvent and advanceTo need only look at the front.
  if (!waiting_.empty()) frame = std::max(frame, *waiting_.back().frame);
  KeyItem item;
  item.action = action;
  item.key = key;
  item.frame = frame;
  waiting_.push_back(item);
  log_.push_back(item);
}

pc::Time WindowKeys::nextEvent() const {
  return waiting_.empty() ? pc::kNever : frameStart(*waiting_.front().frame);
}

void WindowKeys::advanceTo(pc::Time t) {
  while (!waiting_.empty() && frameStart(*waiting_.front().frame) <= t) {
    KeyItem item = waiting_.front();
    waiting_.pop_front();
    if (item.action == KeyItem::Action::Press)
      target_.press(item.key);
    else
      target_.release(item.key);
  }
}

std::vector<KeyItem> keysBefore(const std::vector<KeyItem>& log, uint64_t frame) {
  std::vector<KeyItem> kept;
  std::set<std::pair<uint8_t, bool>> held;
  for (const KeyItem& item : log) {
    if (!item.frame || *item.frame >= frame) break;
    kept.push_back(item);
    std::pair<uint8_t, bool> id{item.key.code, item.key.extended};
    if (item.action == KeyItem::Action::Press)
      held.insert(id);
    else
      held.erase(id);
  }
  // Press at 5, release at 12, cut at 9: the logged release is dropped, so one at 9 replaces it.
  for (auto [code, extended] : held) {
    KeyItem release;
    release.action = KeyItem::Action::Release;
    release.key = {code, extended};
    release.frame = frame;
    kept.push_back(release);
  }
  return kept;
}

}  // namespace host
