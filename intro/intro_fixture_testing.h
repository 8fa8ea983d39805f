// An intro part on a deterministic machine for the tests: an archive with
// small title pictures and a logo, an optional stand-in player, keys
// pressed at chosen frames and the CRTC state of every frame recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "intro/program.h"
#include "pc/dos/dos.h"
#include "pc/keyboard_controller.h"
#include "pc/vga/vga.h"
#include "runtime/fake_player_testing.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace intro::testing {

constexpr uint8_t kEsc = 0x01, kSpace = 0x39;

struct FrameState {
  uint16_t start = 0;
  uint8_t cellHeight = 0;  // CRTC 09h, low five bits
  std::vector<uint8_t> dac;
};

class Recorder : public pc::FrameSink {
 public:
  explicit Recorder(pc::Machine& m) : m_(m) {}
  void frame(const pc::FrameInfo& info) override {
    pc::Vga& v = m_.vga();
    FrameState s;
    s.start = uint16_t(v.crtcRegister(0x0C) << 8 | v.crtcRegister(0x0D));
    s.cellHeight = v.crtcRegister(0x09) & 0x1F;
    if (keepDac && info.dac) s.dac.assign(info.dac, info.dac + 768);
    frames.push_back(std::move(s));
    if (held_) m_.keyboardController().release(held_, false), held_ = 0;
    auto key = keys.find(frames.size());
    if (key != keys.end()) m_.keyboardController().press(held_ = key->second, false);
    if (onFrame) onFrame(frames.size());
    // A run that never ends on its own is a failure, not a hang.
    if (frames.size() % 20000 == 0) m_.keyboardController().press(0x01, false);
  }
  bool keepDac = false;
  std::vector<FrameState> frames;
  std::map<size_t, uint8_t> keys;  // press this scan code once this many frames were seen
  std::function<void(size_t)> onFrame;

 private:
  pc::Machine& m_;
  uint8_t held_ = 0;  // released at the next frame
};

// A title picture: 320 x 100 values 0..7 in bands and diagonals.
inline std::vector<uint8_t> titlePicture(int seed) {
  std::vector<uint8_t> p(32000);
  for (int i = 0; i < 32000; ++i) p[i] = uint8_t(((i % 320) / 5 + (i / 320) / 3 + seed) & 7);
  return p;
}
// Eight distinct colours, the rest of the 768 bytes filled with noise that
// must not be read.
inline std::vector<uint8_t> titlePalette(int seed) {
  std::vector<uint8_t> p(768, 0x3F);
  for (int i = 0; i < 24; ++i) p[i] = uint8_t((i * 11 + seed * 5 + 3) % 64);
  return p;
}
inline std::vector<uint8_t> logoPicture() { return runtime::testing::pattern(64000, 3); }
inline std::vector<uint8_t> logoTexture() { return runtime::testing::pattern(65536, 9); }
inline std::vector<uint8_t> logoPalette() {
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 768; ++i) p[i] = uint8_t((i * 5 + 1) % 64);
  return p;
}

using Members = std::vector<runtime::testing::HandArchive::Member>;
inline Members introMembers() {
  return {{"PRESEN00.PIX", titlePicture(0)}, {"PRESEN00.PAL", titlePalette(0)},
          {"PRESEN01.PIX", titlePicture(1)}, {"PRESEN01.PAL", titlePalette(1)},
          {"LOGO2.PIX", logoPicture()},      {"LOGO1.PIX", logoTexture()},
          {"LOGO1.PAL", logoPalette()}};
}

class IntroFixture {
 public:
  explicit IntroFixture(const Members& members = introMembers(),
                        const pc::MachineConfig& config = {})
      : f(config) {
    f.putGameFile("lumenf.exe", runtime::testing::HandArchive::build(64, members));
    m().setFrameSink(&recorder);
  }
  ~IntroFixture() { m().setFrameSink(nullptr); }
  pc::Machine& m() { return *f.machine; }
  pc::ExecResult runIntro() {
    m().dos().registerProgram("lumenf.003", intro::main);
    return m().dos().exec("lumenf.003", "");
  }
  // The unchained page at `offset` as a chunky picture.
  std::vector<uint8_t> page(uint32_t offset, int bytesPerPlane = 16000) {
    std::vector<uint8_t> p(size_t(bytesPerPlane) * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = m().vga().plane(int(i % 4), offset + i / 4);
    return p;
  }
  std::vector<uint8_t> dac() {
    std::vector<uint8_t> d(768);
    m().vga().dac(d.data());
    return d;
  }

  runtime::testing::MachineFixture f;
  Recorder recorder{*f.machine};
};

}  // namespace intro::testing
