// Fuzzes the bounded LZSS3 decoder: any stream, an output capacity taken
// from the first bytes, with guard bytes behind the output that must stay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/lzss3_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t capacity = (size_t(data[0]) << 8 | data[1]) % 20000;
  std::vector<uint8_t> out(capacity + 64, 0xA5);
  std::vector<uint8_t> window(formats::kLzss3Window);
  size_t n = formats::lzss3DecodeBuffer(out.data(), capacity, data + 2, size - 2, window.data());
  if (n > capacity) abort();
  for (size_t i = capacity; i < out.size(); ++i)
    if (out[i] != 0xA5) abort();
  // In place: the stream copied to the end of a buffer of its decoded size.
  if (n >= size - 2) {
    std::vector<uint8_t> buffer(n);
    std::copy(data + 2, data + size, buffer.end() - (size - 2));
    formats::lzss3DecodeBuffer(buffer.data(), n, buffer.data() + n - (size - 2), size - 2,
                               window.data());
  }
  return 0;
}
