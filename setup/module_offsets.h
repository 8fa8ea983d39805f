// Where the three music modules start inside lumenf.exe, read from the data
// archive's trailer and directory at the end of the file. The player loads
// them at these positions, so they must be the true ones for this build.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pc/dos/dos.h"
#include "setup/options_file.h"

namespace setup {

// Reads `bytes` at absolute position `offset`; false on a short read.
using ReadAt = std::function<bool(uint64_t offset, uint32_t bytes, std::vector<uint8_t>& out)>;

// A module that is missing from the directory (or an archive that cannot be
// read) keeps its fixed position from `ModuleOffsets`.
ModuleOffsets findModuleOffsets(uint64_t fileSize, const ReadAt& readAt);
// The same through the virtual DOS, on "lumenf.exe" in the current directory.
ModuleOffsets readModuleOffsets(pc::Dos& dos);

}  // namespace setup
