// The DOS environment: NAME=VALUE strings. Names are kept upper case as
// the SET command stores them, and looked up ignoring case.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace pc {

class DosEnvironment {
 public:
  std::optional<std::string> get(const std::string& name) const;
  // An empty value removes the variable; a name that is empty or holds '='
  // or a control character is ignored.
  void set(const std::string& name, const std::string& value);
  const std::map<std::string, std::string>& all() const { return vars_; }

 private:
  std::map<std::string, std::string> vars_;
};

}  // namespace pc
