// The show's 2.30 fixed point (trigonometry and rotation matrices): products
// are taken in 64 bits and shifted right by 30, arithmetically; the result
// is cut to 32 bits as the registers held it.
#pragma once

#include <cstdint>

namespace runtime {

inline int32_t mul30(int32_t p, int32_t q) { return int32_t((int64_t(p) * q) >> 30); }

// The same product for an operand that may already be wider than 32 bits
// (a swing plus its base, a step count times a speed): only the result is
// cut to 32 bits.
inline int32_t mul30Wide(int64_t p, int64_t q) { return int32_t((p * q) >> 30); }

// The low 32 bits of a wider intermediate, as the 32-bit register kept them.
inline int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

}  // namespace runtime
