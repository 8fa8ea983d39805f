// Code page 437, the character set of the text screen and of DOS output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Unicode code point of each code page 437 byte (0-31 as the glyphs the
// VGA font shows for them: ☺ ☻ ♥ …).
extern const char32_t kCp437ToUnicode[256];

// Bytes in code page 437 to UTF-8. Control characters that act on a
// terminal (07h-0Dh, 1Bh) pass through as themselves.
std::string cp437ToUtf8(std::string_view bytes);

}  // namespace pc
