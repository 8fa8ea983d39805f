// A deterministic machine over fresh temporary game, user and C: folders,
// for the runtime's tests, with a trace recorder and the text screen as a
// string.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pc/captured_output_testing.h"
#include "pc/machine.h"

namespace runtime::testing {

// Keeps the trace lines in the order they arrive, so that a test can look at them afterwards.
class TraceRecorder : public pc::TraceSink {
 public:
  void line(const std::string& json) override { lines.push_back(json); }
  // Lines whose event is `event`.
  std::vector<std::string> events(const std::string& event) const {
    // The search text includes the closing quote, so asking for "command" does not also find an
    // event whose name merely begins with it.
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
  std::vector<std::string> lines;
};

// Owns the machine together with the folders and sinks it works with; the machine is given
// pointers to the sinks, so they must stay where they are while it lives.
class MachineFixture {
 public:
  explicit MachineFixture(pc::MachineConfig config = {}) {
    static std::atomic<int> serial{0};
    // The process id keeps test programs running side by side apart, and the serial number
    // separates fixtures within one process.
    root_ = std::filesystem::temp_directory_path() /
            ("lumenf-runtime-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // A folder left behind by an earlier process with the same id would otherwise show its old
    // files to this test.
    std::filesystem::remove_all(root_);
    for (const char* d : {"game", "user", "c"}) std::filesystem::create_directories(root_ / d);
    config.folders = {(root_ / "game").string(), (root_ / "user").string(), (root_ / "c").string()};
    machine = std::make_unique<pc::Machine>(config);
    machine->setTraceSink(&trace);
    machine->setOutputSink(&output);
  }
  ~MachineFixture() {
    // The machine goes first: trace and output are declared after it and would otherwise be
    // destroyed while it still points to them.
    machine.reset();
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void putGameFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    put(root_ / "game" / name, bytes);
  }
  void putUserFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    put(root_ / "user" / name, bytes);
  }
  // The 80x25 text screen, rows joined by '\n' (trailing blanks kept).
  std::string textScreen() {
    std::string s;
    for (int row = 0; row < 25; ++row) {
      // A cell is two bytes, character then attribute, and only the character is read; row 1,
      // column 0 is at B8000h + 160 = B80A0h.
      for (int col = 0; col < 80; ++col) s += char(machine->read8(0xB8000 + 2 * (row * 80 + col)));
      s += '\n';
    }
    return s;
  }

  std::unique_ptr<pc::Machine> machine;
  TraceRecorder trace;
  pc::testing::CapturedOutput output;  // standard output and the machine's messages

 private:
  static void put(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::filesystem::path root_;
};

// An archive made by hand: `image` bytes of program image, the members back
// to back, the directory and the trailer.
struct HandArchive {
  struct Member {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  static std::vector<uint8_t> build(size_t image, const std::vector<Member>& members) {
    std::vector<uint8_t> file(image, 0x4D);
    std::vector<uint32_t> starts;
    for (const Member& m : members) {
      starts.push_back(uint32_t(file.size()));
      file.insert(file.end(), m.bytes.begin(), m.bytes.end());
    }
    uint32_t dirStart = uint32_t(file.size());
    for (size_t i = 0; i < members.size(); ++i) {
      uint8_t e[32] = {};
      // Names are cut at 24 bytes and shorter ones are padded with zeros; a name of 24 bytes or
      // more has no terminating zero.
      for (size_t k = 0; k < members[i].name.size() && k < 24; ++k)
        e[k] = uint8_t(members[i].name[k]);
      // The start is stored as a distance back from the directory. With a 100-byte image and
      // members of 10 and 20 bytes, the directory starts at 130 and the distances are 30 and 20.
      put32(e + 24, dirStart - starts[i]);
      put32(e + 28, uint32_t(members[i].bytes.size()));
      file.insert(file.end(), e, e + 32);
    }
    uint8_t t[16];
    put32(t, 0xDF73B489u);
    put32(t + 4, uint32_t(members.size()));
    put32(t + 8, uint32_t(members.size()));
    // Size of the directory and trailer together: two members give 2 * 32 + 16 = 80.
    put32(t + 12, uint32_t(members.size() * 32 + 16));
    file.insert(file.end(), t, t + 16);
    return file;
  }
  static void put32(uint8_t* p, uint32_t v) {
    // Low byte first, whatever the byte order of the host.
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
  }
};

inline std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  // The i >> 8 term makes successive 256-byte blocks differ, since 256 * 7 is itself a multiple of
  // 256: with seed 0, byte 0 is 0 and byte 256 is 1.
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 8));
  return v;
}

}  // namespace runtime::testing
