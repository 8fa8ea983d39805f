// A game, user and C: folder in a fresh temporary directory for the DOS
// tests, with helpers to put files there and look at what is there.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "pc/dos/folders.h"

namespace pc::testing {

class TempFolders {
 public:
  TempFolders();
  ~TempFolders();
  TempFolders(const TempFolders&) = delete;
  TempFolders& operator=(const TempFolders&) = delete;

  const DosFolders& folders() const { return folders_; }
  const std::filesystem::path& root() const { return root_; }
  static void put(const std::string& folder, const std::string& name, const std::string& bytes);
  static std::string get(const std::string& folder, const std::string& name);
  // Name -> contents and modification time of every entry.
  static std::map<std::string, std::string> snapshot(const std::string& folder);

 private:
  std::filesystem::path root_;
  DosFolders folders_;
};

}  // namespace pc::testing
