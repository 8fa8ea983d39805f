// 64-bit FNV-1a: the frame log's hashes of the scan-out and the DAC. The
// same bytes give the same value on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

inline uint64_t fnv1a64(const uint8_t* bytes, size_t size, uint64_t hash = kFnvOffset) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= kFnvPrime;
  }
  return hash;
}

// 16 lower-case hex digits.
std::string hex64(uint64_t value);

}  // namespace host
