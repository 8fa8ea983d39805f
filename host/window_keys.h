// Keys typed in the window enter the machine at the start of the next
// display frame, not at whatever poll point the window happened to be
// looked at, and are logged with that frame: replaying the log from power-on
// (a seek back replays the run from the start) gives the same run again.
#pragma once

#include <deque>
#include <vector>

#include "host/key_script.h"
#include "host/key_target.h"
#include "pc/machine.h"

namespace host {

class WindowKeys : public KeyTarget {
 public:
  WindowKeys(pc::Machine& machine, KeyTarget& target) : machine_(machine), target_(target) {}
  void press(KeyCode key) override { queue(KeyItem::Action::Press, key); }
  void release(KeyCode key) override { queue(KeyItem::Action::Release, key); }
  bool consumed() const override { return waiting_.empty() && target_.consumed(); }
  // Start of the frame the first waiting key goes in (kNever: none waits).
  pc::Time nextEvent() const;
  // Hands over the keys whose frame has begun by `t`.
  void advanceTo(pc::Time t);
  // Everything typed so far, as "@FRAME:+KEY" / "@FRAME:-KEY" items.
  const std::vector<KeyItem>& log() const { return log_; }

 private:
  void queue(KeyItem::Action action, KeyCode key);
  pc::Machine& machine_;
  KeyTarget& target_;
  std::deque<KeyItem> waiting_;
  std::vector<KeyItem> log_;
};

// The items of `log` that happen before frame `frame`, with a release
// added at that frame for every key still held then.
std::vector<KeyItem> keysBefore(const std::vector<KeyItem>& log, uint64_t frame);

}  // namespace host
