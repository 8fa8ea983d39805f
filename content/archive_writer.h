// Writes lumenf.exe: a small launcher image, the members back to back, the
// directory and the trailer (the layout the show's archive reader expects).
#pragma once

#include <string>
#include <vector>

#include "content/registry.h"

namespace content {

inline constexpr uint32_t kArchiveMagic = 0xDF73B489u;
inline constexpr size_t kLauncherImageSize = 1936;
inline constexpr size_t kDirectoryEntrySize = 32;
inline constexpr size_t kTrailerSize = 16;
inline constexpr size_t kMemberNameSize = 24;

// The shipped table of contents, in file order (LOADER.EXE is left out: it
// lived inside the launcher image and nothing loads it).
const std::vector<std::string>& tableOfContents();

// The members of the registry in archive order: the table-of-contents names
// that exist, then any other names sorted.
std::vector<std::string> archiveOrder(const Registry& registry);

// A minimal DOS MZ program (prints a line and exits) whose header declares
// exactly the 1936-byte image.
Bytes launcherImage();

// The whole lumenf.exe. Throws std::invalid_argument for a name that does
// not fit an entry (more than 23 characters, lower case, or a NUL).
Bytes writeArchive(const Registry& registry);

}  // namespace content
