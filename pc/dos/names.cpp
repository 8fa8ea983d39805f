#include "pc/dos/names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/bytes.h"

namespace pc {
namespace {

constexpr uint16_t kPathNotFound = 3;

using formats::asciiUpper;

// Characters DOS accepts in a name part. High bytes (code page 437 letters)
// are allowed as DOS allows them.
bool validNameChar(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

bool validPart(const std::string& part, size_t maxLen, bool mayBeEmpty) {
  if (part.empty()) return mayBeEmpty;
  if (part.size() > maxLen) return false;
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return validNameChar(static_cast<unsigned char>(c)); });
}

}  // namespace

DosName parseDosName(const std::string& name) {
  DosName result;
  std::string rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (asciiUpper(rest[0]) != 'C') {
      result.error = kPathNotFound;
      return result;
    }
    result.location = DosLocation::DriveC;
    rest = rest.substr(2);
    // C:\NAME and C:/NAME name the root; C:NAME names C:'s current
    // directory, which is the root as well.
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest = rest.substr(1);
  }
  // No separators left: a bare 8.3 name with at most one dot.
  size_t dot = rest.find('.');
  std::string base = dot == std::string::npos ? rest : rest.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
  if (!validPart(base, 8, false) || !validPart(ext, 3, true)) {
    result.error = kPathNotFound;
    return result;
  }
  std::transform(rest.begin(), rest.end(), rest.begin(), asciiUpper);
  // "NAME." is the same file as "NAME".
  if (!rest.empty() && rest.back() == '.') rest.pop_back();
  result.file = rest;
  return result;
}

std::optional<std::string> findHostFile(const std::string& folder, const std::string& upperName,
                                        bool followLinks) {
  if (folder.empty()) return std::nullopt;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<std::string> matches;
  while (dirent* entry = readdir(dir)) {
    std::string hostName = entry->d_name;
    if (hostName.size() != upperName.size()) continue;
    std::string folded = hostName;
    std::transform(folded.begin(), folded.end(), folded.begin(), asciiUpper);
    if (folded == upperName) matches.push_back(hostName);
  }
  closedir(dir);
  // Exact upper case first, then the others in a fixed order.
  std::sort(matches.begin(), matches.end(), [&](const std::string& a, const std::string& b) {
    if ((a == upperName) != (b == upperName)) return a == upperName;
    return a < b;
  });
  for (const std::string& hostName : matches) {
    struct stat st {};
    std::string path = joinHostPath(folder, hostName);
    int rc = followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    if (rc == 0 && S_ISREG(st.st_mode)) return hostName;
  }
  return std::nullopt;
}

std::string joinHostPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace pc
