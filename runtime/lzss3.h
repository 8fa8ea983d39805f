// LZSS3 decompression as the effects call it (the stream format and the
// decoder itself are formats/lzss3_decode.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/lzss3_decode.h"

namespace runtime {

class Runtime;

using formats::kLzss3Start;
using formats::kLzss3Window;
using formats::lzss3DecodeBuffer;
constexpr uint32_t kLzss3WindowAlloc = 8583;  // 8192 + 391, as the decoder takes it

// The decoder as the effects call it, on linear addresses: the window is
// taken with allocPreferHigh for the length of the call (panic "LZSS3" when
// there is no room). Returns the bytes written, at most `capacity`.
size_t lzss3Decode(Runtime& rt, uint32_t destLinear, uint32_t capacity, uint32_t sourceLinear,
                   uint32_t sourceLength);

}  // namespace runtime
