// LZSS3: the show's packing of large members (8192-byte window, three match
// sizes, embedded raw runs). The stream has no header and no stored size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace runtime {

class Runtime;

constexpr uint32_t kLzss3Window = 8192;
constexpr uint32_t kLzss3Start = 7800;        // first write position; 0..7799 start as spaces
constexpr uint32_t kLzss3WindowAlloc = 8583;  // 8192 + 391, as the decoder takes it

// Decodes `sourceLength` bytes into dest, writing at most `capacity` bytes;
// returns the number of bytes written. `window` is 8192 bytes of scratch.
// Works in place when the source lies at the end of dest's buffer.
size_t lzss3DecodeBuffer(uint8_t* dest, size_t capacity, const uint8_t* source, size_t sourceLength,
                         uint8_t* window);

// The decoder as the effects call it, on linear addresses: the window is
// taken with allocPreferHigh for the length of the call (panic "LZSS3" when
// there is no room). Returns the bytes written, at most `capacity`.
size_t lzss3Decode(Runtime& rt, uint32_t destLinear, uint32_t capacity, uint32_t sourceLinear,
                   uint32_t sourceLength);

}  // namespace runtime
