/*
 * Turns a 64-bit hash into zero-padded hex text.
 */
#include "host/fnv_hash.h"

#include <cstdio>

namespace host {

std::string hex64(uint64_t value) {
  // Sixteen digits plus the terminating zero snprintf writes.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace host
