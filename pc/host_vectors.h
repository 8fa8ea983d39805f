// The vector units of the host the machine runs on, for the host code that
// has faster loops for them (the same results at every level). Chosen once
// per process, at run time.
#pragma once

#include <cstdint>

namespace pc {

enum class VectorLevel : uint8_t { None, Sse2, Avx2, Avx512 };

// The best level this host runs (the same for the whole process).
VectorLevel hostVectorLevel();

}  // namespace pc
