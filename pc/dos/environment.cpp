/*
 * Keeps each variable under the upper-case form of its name, so that set and get meet at the same
 * key.
 */
#include "pc/dos/environment.h"

#include <algorithm>

#include "formats/bytes.h"

namespace pc {
namespace {

std::string upperName(const std::string& name) {
  std::string out = name;
  std::transform(out.begin(), out.end(), out.begin(), formats::asciiUpper);
  return out;
}

bool validName(const std::string& name) {
  if (name.empty()) return false;
  // Without the cast, bytes from 80h up would be negative where char is signed, and would count as
  // control characters.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '=' || static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::optional<std::string> DosEnvironment::get(const std::string& name) const {
  auto it = vars_.find(upperName(name));
  if (it == vars_.end()) return std::nullopt;
  // Never an empty string, because set does not store one.
  return it->second;
}

void DosEnvironment::set(const std::string& name, const std::string& value) {
  if (!validName(name)) return;
  if (value.empty())
    vars_.erase(upperName(name));
  else
    vars_[upperName(name)] = value;
}

}  // namespace pc
