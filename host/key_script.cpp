/*
 * Turns key script text into presses and releases at machine times. keyScriptText finds the text,
 * parseKeyScript makes items of it, and KeyScriptInput plays them into a KeyTarget. The machine
 * asks nextScriptEvent when to come back, and advanceScript then performs whatever is due through
 * act. The index moves on only after an item's last action, so a tap is visited twice.
 */
#include "host/key_script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace host {
namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Reads the parts in a fixed order: frame, sign, name. "@70:+a" gives frame 70, Press and the key
// a. On failure `item` may be partly filled.
bool parseItem(const std::string& text, KeyItem& item, std::string& why) {
  item = {};
  item.text = text;
  std::string rest = text;
  if (!rest.empty() && rest[0] == '@') {
    size_t colon = rest.find(':');
    if (colon == std::string::npos) {
      why = "a frame prefix is written @FRAME:KEY";
      return false;
    }
    std::string digits = rest.substr(1, colon - 1);
    // 18 digits always fit in 64 bits, so stoull below cannot throw.
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      why = "\"" + digits + "\" is not a frame number";
      return false;
    }
    item.frame = std::stoull(digits);
    rest = rest.substr(colon + 1);
  }
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    item.action = rest[0] == '+' ? KeyItem::Action::Press : KeyItem::Action::Release;
    rest = rest.substr(1);
  }
  if (rest.empty()) {
    why = "no key name";
    return false;
  }
  if (!keyByName(rest, item.key)) {
    why = "unknown key \"" + rest + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool keyScriptText(const std::string& value, std::string& script, std::string& error) {
  std::error_code ec;
  // The error_code form does not throw; a name that cannot be examined counts as no file. An empty
  // value passes through as an empty script.
  if (value.empty() || !std::filesystem::is_regular_file(value, ec)) {
    // A value that can only be a file name (no key script has a slash or
    // ends in .txt) names a file that is not there.
    bool path = value.find('/') != std::string::npos ||
                (value.size() > 4 && value.compare(value.size() - 4, 4, ".txt") == 0);
    if (path) {
      error = "there is no key script file " + value;
      return false;
    }
    script = value;
    return true;
  }
  std::ifstream in(value, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) {
    error = "cannot read the key script file " + value;
    return false;
  }
  script.clear();
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      // A comma is added only where none stands yet, so CR LF, blank lines and a comma before a
      // line end give one separator. "a,", CR LF, "b", LF becomes "a,b" once the trailing comma is
      // removed.
      if (!script.empty() && script.back() != ',') script += ',';
    } else {
      script += c;
    }
  }
  while (!script.empty() && script.back() == ',') script.pop_back();
  return true;
}

bool parseKeyScript(const std::string& script, std::vector<KeyItem>& items, std::string& error) {
  items.clear();
  // A blank script is valid, but an empty item between commas is not: "a,,b" fails at item 2 with
  // "no key name".
  if (trim(script).empty()) return true;
  size_t start = 0;
  int position = 1;
  while (true) {
    size_t comma = script.find(',', start);
    std::string text =
        trim(script.substr(start, comma == std::string::npos ? comma : comma - start));
    KeyItem item;
    std::string why;
    if (!parseItem(text, item, why)) {
      error = "key script item " + std::to_string(position) + " \"" + text + "\": " + why;
      items.clear();
      return false;
    }
    items.push_back(std::move(item));
    if (comma == std::string::npos) break;
    start = comma + 1;
    ++position;
  }
  return true;
}

KeyScriptInput::KeyScriptInput(std::vector<KeyItem> items, KeyTarget& target)
    : items_(std::move(items)), target_(target) {}

bool KeyScriptInput::nextWaitsForConsumption() const {
  // Needs a current item, so callers check exhausted() first. The release of a tap waits even if
  // the item has a frame: "@10:a" fixes only the press.
  return tapPressed_ || !items_[index_].frame.has_value();
}

pc::Time KeyScriptInput::earliestNext() const {
  if (nextWaitsForConsumption()) return anyAction_ ? lastAction_ + kKeyGap : 0;
  // A frame item: at its frame, but never before the action ahead of it.
  pc::Time at = frameStart(*items_[index_].frame);
  // A frame already past does not let an item overtake the one before it; it becomes due at once.
  return anyAction_ ? std::max(at, lastAction_) : at;
}

pc::Time KeyScriptInput::nextScriptEvent(pc::Time now) const {
  pc::Time at = earliestNext();
  if (nextWaitsForConsumption() && !consumedAt_ && !target_.consumed()) {
    // Only the program can change that; look again soon.
    at = std::max(at, now + 5 * pc::kMillisecond);
  }
  // The answer lies after `now` even when the action is overdue, so the machine's time moves on.
  return std::max(at, now + 1);
}

void KeyScriptInput::advanceScript(pc::Time t) {
  // Several actions can fall due in one call, such as two presses set for the same frame.
  while (!exhausted()) {
    if (nextWaitsForConsumption() && !consumedAt_) {
      if (!target_.consumed()) return;
      // Remembers that the earlier keys were taken, so the target is not asked again before the
      // next action. The gap still counts from that last action, not from this moment.
      consumedAt_ = t;
    }
    if (t < earliestNext()) return;
    act(t);
  }
}

void KeyScriptInput::act(pc::Time t) {
  const KeyItem& item = items_[index_];
  switch (item.action) {
    case KeyItem::Action::Tap:
      // The first visit presses and keeps the index; the second releases and moves on.
      if (!tapPressed_) {
        target_.press(item.key);
        tapPressed_ = true;
      } else {
        target_.release(item.key);
        tapPressed_ = false;
        ++index_;
      }
      break;
    case KeyItem::Action::Press:
      target_.press(item.key);
      ++index_;
      break;
    case KeyItem::Action::Release:
      target_.release(item.key);
      ++index_;
      break;
  }
  anyAction_ = true;
  lastAction_ = t;
  // What was just sent has to be taken in its turn before an action that waits for it.
  consumedAt_.reset();
}

}  // namespace host
