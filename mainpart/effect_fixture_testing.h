// A main part on a deterministic machine for the effects' tests: the
// runtime started (archive, cosTable, keyboard handler), the screen
// unchained with a picture on page 48000, the frame timer running; keys
// pressed at chosen frames and the CRTC state of every frame recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "mainpart/main_part.h"
#include "pc/keyboard_controller.h"
#include "pc/vga/vga.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart::testing {

struct FrameState {
  uint16_t start = 0;
  uint16_t split = 0;
  std::vector<uint8_t> pixels;  // 320 x 400 scan lines, kept when asked
  std::vector<uint8_t> dac;
};

class Recorder : public pc::FrameSink {
 public:
  explicit Recorder(pc::Machine& m) : m_(m) {}
  void frame(const pc::FrameInfo& info) override {
    pc::Vga& v = m_.vga();
    FrameState s;
    s.start = uint16_t(v.crtcRegister(0x0C) << 8 | v.crtcRegister(0x0D));
    s.split = uint16_t(v.crtcRegister(0x18) | (v.crtcRegister(0x07) & 0x10) << 4 |
                       (v.crtcRegister(0x09) & 0x40) << 3);
    if (keepPixels && info.pixels)
      s.pixels.assign(info.pixels, info.pixels + info.width * info.height);
    if (info.dac) s.dac.assign(info.dac, info.dac + 768);
    frames.push_back(std::move(s));
    // A key goes down at its frame and up at the next.
    if (held_ >= 0) m_.keyboardController().release(uint8_t(held_), false);
    held_ = -1;
    auto key = keys.find(frames.size());
    if (key != keys.end()) {
      m_.keyboardController().press(key->second, false);
      held_ = key->second;
    }
  }
  bool keepPixels = false;
  std::vector<FrameState> frames;
  std::map<size_t, uint8_t> keys;  // press this scan code once this many frames were seen

 private:
  pc::Machine& m_;
  int held_ = -1;
};

inline std::vector<uint8_t> testPicture(int seed) {
  std::vector<uint8_t> p(64000);
  for (int i = 0; i < 64000; ++i) p[i] = uint8_t((i % 320) * 3 + (i / 320) * 5 + seed);
  return p;
}
inline std::vector<uint8_t> testPalette(int seed) {
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 768; ++i) p[i] = uint8_t((i * 7 + seed) % 64);
  return p;
}

class EffectFixture {
 public:
  explicit EffectFixture(const std::vector<runtime::testing::HandArchive::Member>& members = {},
                         const pc::MachineConfig& config = {})
      : f(config) {
    f.putGameFile("lumenf.exe", runtime::testing::HandArchive::build(64, members));
    part = std::make_unique<MainPart>(*f.machine);
    m().setFrameSink(&recorder);
    part->rt.startUp();
    runtime::setUnchained(m());
    opening = testPicture(0);
    runtime::putChunky(m(), 48000, opening.data(), 16000);
    runtime::setStartAddress(m(), 48000);
    part->rt.takeOverTimer();
  }
  ~EffectFixture() { m().setFrameSink(nullptr); }
  pc::Machine& m() { return *f.machine; }
  runtime::Runtime& rt() { return part->rt; }
  // The unchained page at `offset` as a chunky picture.
  std::vector<uint8_t> page(uint32_t offset) {
    std::vector<uint8_t> p(64000);
    for (int i = 0; i < 64000; ++i) p[i] = m().vga().plane(i % 4, offset + i / 4);
    return p;
  }

  runtime::testing::MachineFixture f;
  std::unique_ptr<MainPart> part;
  Recorder recorder{*f.machine};
  std::vector<uint8_t> opening;
};

constexpr uint8_t kEsc = 0x01, kSpace = 0x39;

}  // namespace mainpart::testing
