// DOS file names as the programs pass them, mapped to host folders.
//
// A name is either bare ("LUMENF.NFO": the current directory) or on drive C:
// ("C:\LUMENF.CFG", "c:/lumenf.cfg", "C:LUMENF.CFG": C:'s current directory
// is its root). The file part must be a valid 8.3 name; everything else
// (subdirectories, "." and "..", other drives, a leading slash, control
// characters, wildcards) is refused with error 3, so no name can ever reach
// a host file outside its folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

enum class DosLocation { Current, DriveC };

struct DosName {
  uint16_t error = 0;  // 0, or the DOS error that refuses the name
  DosLocation location = DosLocation::Current;
  std::string file;  // upper case 8.3 ("LUMENF.CFG")
};

DosName parseDosName(const std::string& name);

// The entry of `folder` whose name equals `upperName` ignoring case (an
// exact upper-case match wins when several differ only in case), or nothing.
// Only regular files count (following symbolic links when `followLinks`).
std::optional<std::string> findHostFile(const std::string& folder, const std::string& upperName,
                                        bool followLinks);

// folder + "/" + name.
std::string joinHostPath(const std::string& folder, const std::string& name);

}  // namespace pc
