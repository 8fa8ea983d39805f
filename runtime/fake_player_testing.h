// A stand-in for the resident music player in the runtime's tests: answers
// the multiplex query, keeps a player block in conventional memory and
// records the commands it gets in both calling forms. Command 2 runs a
// script the test gives (ticks, marks). Every command costs what the real
// player's does (pc/cost_model.h), so effects keep the timing of a show.
#pragma once

#include <functional>
#include <vector>

#include "pc/machine.h"
#include "runtime/player_block.h"

namespace runtime::testing {

class FakePlayer {
 public:
  static constexpr uint16_t kSegment = 0x9000;
  explicit FakePlayer(pc::Machine& m, uint16_t replyBx = kPlayerReplyBx) : m_(m) {
    block_ = uint32_t(kSegment) * 16 + 0x40;
    for (uint32_t i = 0; i < kBlockSize; ++i) m_.write8(block_ + i, 0);
    // The far pointer to the block, and ES:DI 4 bytes past it.
    m_.write16(uint32_t(kSegment) * 16 + 0x10, 0x40);
    m_.write16(uint32_t(kSegment) * 16 + 0x12, kSegment);
    previous_ = m_.getVector(0x2F);
    query_ = m_.registerEntry(
        [replyBx](pc::Regs& r) {
          if (r.ax() != kPlayerQueryAx || r.bx() != kPlayerQueryBx || r.cx() != kPlayerQueryCx)
            return;
          r.setAx(0);
          r.setBx(replyBx);
          r.setCx(kPlayerReplyCx);
          r.es = kSegment;
          r.setDi(0x14);
        },
        "fake player query");
    m_.setVector(0x2F, query_);
    command32_ = m_.registerEntry([this](pc::Regs& r) { command(r.ax(), false); }, "cmd32");
    command16_ = m_.registerEntry([this](pc::Regs& r) { command(r.stackWord, true); }, "cmd16");
    putFar(kBlockCommand32, command32_);
    putFar(kBlockCommand16, command16_);
  }
  ~FakePlayer() {
    m_.setVector(0x2F, previous_);
    m_.unregisterEntry(query_);
    m_.unregisterEntry(command32_);
    m_.unregisterEntry(command16_);
  }
  uint32_t block() const { return block_; }
  uint8_t at(uint32_t off) { return m_.read8(block_ + off); }
  void set(uint32_t off, uint8_t v) { m_.write8(block_ + off, v); }

  struct Command {
    uint16_t n;
    bool form16;
  };
  std::vector<Command> commands;
  // Runs on every command 2.
  std::function<void()> onPoll = [] {};

 private:
  void command(uint16_t n, bool form16) {
    commands.push_back({n, form16});
    m_.spend(n == 3 ? pc::kPlayerStartCost : pc::kPlayerCommandCost);
    if (n == 2) onPoll();
  }
  void putFar(uint32_t off, pc::FarPtr p) {
    m_.write16(block_ + off, p.off);
    m_.write16(block_ + off + 2, p.seg);
  }
  pc::Machine& m_;
  uint32_t block_ = 0;
  pc::FarPtr previous_{}, query_{}, command32_{}, command16_{};
};

}  // namespace runtime::testing
