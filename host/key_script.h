// Scripted keys: "KEY" (press, then release), "+KEY" (press), "-KEY"
// (release), each optionally prefixed "@FRAME:" (at the start of that
// display frame), comma-separated. An item without a frame goes once the
// program has taken everything sent before it (see KeyTarget::consumed) and
// at least kKeyGap after the previous action, so that a program that looks
// at the keyboard once a frame sees every press and every release.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/key_target.h"
#include "pc/machine.h"

namespace host {

struct KeyItem {
  enum class Action { Tap, Press, Release } action = Action::Tap;
  KeyCode key;
  std::optional<uint64_t> frame;  // "@FRAME:"
  std::string text;               // the item as written (messages)
};

// The script of a --keys value: the value itself, or the contents of the
// file it names (a recording's keys.txt; newlines count as commas). False
// with a message naming the file when it cannot be read.
bool keyScriptText(const std::string& value, std::string& script, std::string& error);

// False with a message naming the bad item on a malformed script. An empty
// script gives no items.
bool parseKeyScript(const std::string& script, std::vector<KeyItem>& items, std::string& error);

// Time between an action and the next one that waits for it (more than one
// 70 Hz frame).
constexpr pc::Time kKeyGap = 20 * pc::kMillisecond;

// Start of a display frame.
inline pc::Time frameStart(uint64_t frame) {
  return pc::timeOfDots(int64_t(frame) * pc::kDotsPerFrame);
}

class KeyScriptInput : public pc::Machine::Input {
 public:
  KeyScriptInput(std::vector<KeyItem> items, KeyTarget& target);
  // Inline: the machine asks at every poll point, mostly of a script that
  // has nothing more to give.
  pc::Time nextEvent(pc::Time now) const override {
    return exhausted() ? pc::kNever : nextScriptEvent(now);
  }
  void advanceTo(pc::Time t) override {
    if (!exhausted()) advanceScript(t);
  }
  bool exhausted() const override { return index_ >= items_.size(); }
  // One more item after the others (a key typed in the window).
  void append(KeyItem item) { items_.push_back(std::move(item)); }
  const std::vector<KeyItem>& items() const { return items_; }

 private:
  // The next action waits for the program to take what was sent (the
  // release of a tap, an item without a frame).
  bool nextWaitsForConsumption() const;
  pc::Time nextScriptEvent(pc::Time now) const;
  void advanceScript(pc::Time t);
  pc::Time earliestNext() const;  // ignoring consumption
  void act(pc::Time t);

  std::vector<KeyItem> items_;
  KeyTarget& target_;
  size_t index_ = 0;
  bool tapPressed_ = false;  // the current tap item is down
  bool anyAction_ = false;
  pc::Time lastAction_ = 0;
  std::optional<pc::Time> consumedAt_;  // first seen consumed after lastAction_
};

}  // namespace host
