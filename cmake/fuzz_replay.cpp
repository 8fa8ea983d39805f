// Runs a libFuzzer entry point without libFuzzer: on the files named on the
// command line, or else on inputs made from a fixed seed (the empty input,
// runs of one byte value, then random bytes of growing length), so that a
// plain gcc build keeps every fuzz target compiling and exercised.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kRandomInputs = 400;
constexpr size_t kMaxLength = 512;

uint64_t next(uint64_t& state) {
  // xorshift64*: the same inputs on every machine.
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1Dull;
}

void run(const std::vector<uint8_t>& input) {
  // A copy of exactly the input's size, so that a read past its end lands
  // outside the allocation as it would under libFuzzer.
  std::vector<uint8_t> exact(input);
  LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "%s: cannot be opened\n", argv[i]);
        return 1;
      }
      run(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
    return 0;
  }
  run({});
  for (int value : {0x00, 0xFF, 0x20}) {
    for (size_t length : {1u, 2u, 16u, 64u, 1024u})
      run(std::vector<uint8_t>(length, uint8_t(value)));
  }
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < kRandomInputs; ++i) {
    std::vector<uint8_t> input(size_t(next(state) % (1 + (kMaxLength * (i + 1)) / kRandomInputs)));
    for (uint8_t& b : input) b = uint8_t(next(state) >> 56);
    run(input);
  }
  std::printf("%d inputs\n", 1 + 15 + kRandomInputs);
  return 0;
}
