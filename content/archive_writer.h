// Writes lumenf.exe: a small launcher image, the members back to back, the
// directory and the trailer (the layout the show's archive reader expects).
#pragma once

#include <string>
#include <vector>

#include "content/registry.h"

namespace content {

inline constexpr size_t kLauncherImageSize = 1936;
// The archive's first member is a directory entry into the launcher image:
// the loader that the image carries from this offset to its end. Nothing
// loads it; it is listed so that the table of contents is complete.
inline constexpr char kLoaderName[] = "LOADER.EXE";
inline constexpr size_t kLoaderOffset = 57;
inline constexpr size_t kLoaderSize = kLauncherImageSize - kLoaderOffset;

// The shipped table of contents, in file order, LOADER.EXE first.
const std::vector<std::string>& tableOfContents();

// The members of the registry in archive order: the table-of-contents names
// that exist, then any other names sorted. LOADER.EXE is no registry member:
// `writeArchive` adds its entry in front of these.
std::vector<std::string> archiveOrder(const Registry& registry);

// A minimal DOS MZ program (prints a line and exits) whose header declares
// exactly the 1936-byte image.
Bytes launcherImage();

// The whole lumenf.exe. Throws std::invalid_argument for a name that does
// not fit an entry (more than 23 characters, lower case, or a NUL) and for a
// registry member named LOADER.EXE (that entry is the launcher image's).
Bytes writeArchive(const Registry& registry);

}  // namespace content
