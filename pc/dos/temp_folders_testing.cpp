/*
 * Gives a test its own directory tree on the host and removes it again when the object goes. The
 * constructor makes the root and its three subfolders and records their paths as strings, which
 * tests then hand to the static helpers. Those helpers keep no state and work on whatever folder
 * they are given.
 */
#include "pc/dos/temp_folders_testing.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pc::testing {

TempFolders::TempFolders() {
  // mkdtemp overwrites the six X in place, so the pattern must be a writable string; afterwards it
  // holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "lumenf-dos-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  for (const char* sub : {"game", "user", "c"}) std::filesystem::create_directory(root_ / sub);
  folders_.game = (root_ / "game").string();
  folders_.user = (root_ / "user").string();
  folders_.driveC = (root_ / "c").string();
}

TempFolders::~TempFolders() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void TempFolders::put(const std::string& folder, const std::string& name,
                      const std::string& bytes) {
  std::ofstream(std::filesystem::path(folder) / name, std::ios::binary) << bytes;
}

std::string TempFolders::get(const std::string& folder, const std::string& name) {
  std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::map<std::string, std::string> TempFolders::snapshot(const std::string& folder) {
  std::map<std::string, std::string> result;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    auto stamp = std::filesystem::last_write_time(entry.path()).time_since_epoch().count();
    // With the time stamp added, rewriting a file with the same bytes can still show up as a
    // change.
    result[name] = get(folder, name) + "@" + std::to_string(stamp);
  }
  return result;
}

}  // namespace pc::testing
