// What the generators produce: archive members (in the archive appended to
// lumenf.exe) and loose files of the game folder (LUMENF.NFO). Every
// generator is deterministic: the same bytes on every build.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace content {

using Bytes = std::vector<uint8_t>;

class Registry {
 public:
  // name: upper case 8.3 ("LOGO2.PIX"). Adding a name twice replaces it.
  void addMember(const std::string& name, Bytes bytes);
  void addLooseFile(const std::string& name, Bytes bytes);
  const std::map<std::string, Bytes>& members() const { return members_; }
  const std::map<std::string, Bytes>& looseFiles() const { return loose_; }
  bool has(const std::string& name) const { return members_.count(name) != 0; }
  const Bytes& member(const std::string& name) const { return members_.at(name); }

 private:
  std::map<std::string, Bytes> members_;
  std::map<std::string, Bytes> loose_;
};

}  // namespace content
