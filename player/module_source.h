// Reads a module out of a file at a byte offset through the virtual DOS.
// When the file carries the show's archive (trailer and directory at its
// end), the member that starts at the offset gives the module's size; the
// options file may also give the positions of a 1879-byte launcher image,
// 57 bytes short of the real one, so a member starting 57 bytes later is
// taken as well. Without a matching member everything from the offset to the
// directory (or the end of the file) is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {
class Dos;
}

namespace player {

struct ModuleLocation {
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Size of the file, or -1 when it cannot be opened (error set).
int64_t fileSize(pc::Dos& dos, const std::string& file, std::string& error);

// Finds where the module at `offset` lies. False (with a message naming the
// file) when the file cannot be read or the offset lies past its end.
bool locateModule(pc::Dos& dos, const std::string& file, uint32_t offset, ModuleLocation& where,
                  std::string& error);

bool readModule(pc::Dos& dos, const std::string& file, const ModuleLocation& where,
                std::vector<uint8_t>& bytes, std::string& error);

}  // namespace player
