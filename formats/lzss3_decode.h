// LZSS3: the show's packing of large members (8192-byte window, three match
// sizes, embedded raw runs). The stream has no header and no stored size.
// The decoder is pure, so that the show, the encoder's tests and the fuzz
// target unpack with the very same code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

constexpr uint32_t kLzss3Window = 8192;
constexpr uint32_t kLzss3Start = 7800;  // first write position; 0..7799 start as spaces

// Decodes `sourceLength` bytes into dest, writing at most `capacity` bytes;
// returns the number of bytes written. `window` is 8192 bytes of scratch.
// Works in place when the source lies at the end of dest's buffer.
size_t lzss3DecodeBuffer(uint8_t* dest, size_t capacity, const uint8_t* source, size_t sourceLength,
                         uint8_t* window);

}  // namespace formats
