// Any input packs to a stream that unpacks to it; when the packer promises
// in-place safety, unpacking at the end of a buffer of the decoded size
// never overwrites bytes it has not read.
#include <cstdlib>
#include <stdexcept>

#include "content/lzss3_data_testing.h"
#include "content/lzss3_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> input(data, data + size);
  content::Lzss3Options loose;
  loose.inPlace = false;
  const std::vector<uint8_t> packed = content::lzss3Encode(input, loose);
  if (content::lzss3test::decode(packed, input.size()) != input) std::abort();
  try {
    const std::vector<uint8_t> safe = content::lzss3Encode(input);
    std::vector<uint8_t> buffer(input.size());
    if (safe.size() > buffer.size()) std::abort();
    std::copy(safe.begin(), safe.end(), buffer.end() - static_cast<long>(safe.size()));
    long n = content::lzss3test::decodeInBuffer(buffer.data(), buffer.size(),
                                                buffer.size() - safe.size(), safe.size());
    if (n != static_cast<long>(input.size()) || buffer != input) std::abort();
  } catch (const std::runtime_error&) {
    // Data whose end does not pack cannot be unpacked in place: refused.
  }
  return 0;
}
