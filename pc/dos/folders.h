// The host folders behind the virtual DOS's names.
#pragma once

#include <string>

namespace pc {

struct DosFolders {
  std::string game;    // installed game folder (the current directory), never written
  std::string user;    // per-user overlay of the current directory: writes go here
  std::string driveC;  // C:\ .
};

}  // namespace pc
