#include "player/resident_player.h"

#include <algorithm>

#include "pc/dos/dos.h"
#include "player/output_gain.h"
#include "runtime/player_block.h"

namespace player {
namespace {

using namespace runtime;

constexpr pc::Time kTickTime = 20 * pc::kMillisecond;  // 125 BPM: 50 ticks a second
// Silence between modules goes to the sink in pieces of about a tick.
constexpr pc::Time kSilencePiece = kTickTime;
constexpr double kGainStepPerTick = 4.0 / 64.0;  // 64 -> 0 in 16 ticks (0.32 s)
constexpr uint16_t kParagraphs = (kBlockSize + 15) / 16 + 1;

// Silence goes to the sink in pieces of at most this many sample frames.
constexpr size_t kSilenceFrames = 4096;

uint64_t samplesAt(pc::Time dt, int rate) {
  return dt <= 0 ? 0 : uint64_t((__int128)dt * rate / pc::kSecond);
}

// The first dt >= 0 with samplesAt(dt, rate) >= frames.
pc::Time timeOfSample(uint64_t frames, int rate) {
  if (frames == 0 || rate <= 0) return 0;
  return pc::Time(((__int128)frames * pc::kSecond + rate - 1) / rate);
}

}  // namespace

ResidentPlayer::ResidentPlayer(pc::Machine& machine, Output output, int rate)
    : pc_(machine),
      rate_(rate),
      outChannels_(output == Output::Stereo ? 2
                   : output == Output::Mono ? 1
                                            : 0) {}

ResidentPlayer::~ResidentPlayer() {
  if (!installed_) return;
  fillSilenceTo(pc_.now());
  pc_.removeDevice(this);
  if (pc_.getVector(0x2F) == entry2F_) pc_.setVector(0x2F, previous2F_);
  pc_.unregisterEntry(entry2F_);
  pc_.unregisterEntry(entry16_);
  pc_.unregisterEntry(entry32_);
  pc_.dos().free(segment_);
}

uint8_t* ResidentPlayer::block() { return block_; }

bool ResidentPlayer::install() {
  segment_ = pc_.dos().allocate(kParagraphs);
  if (segment_ == 0) return false;
  // Paragraph 0 holds the far pointer to the block, the block starts at the
  // next paragraph; the multiplex answer points 4 bytes past the pointer.
  blockLinear_ = uint32_t(segment_ + 1) * 16u;
  // Conventional memory never moves: the block is read at every poll point
  // through this pointer.
  block_ = pc_.ram(blockLinear_, kBlockSize);
  uint8_t* head = pc_.ram(uint32_t(segment_) * 16u, 16);
  std::fill(head, head + 16, 0);
  head[2] = uint8_t(segment_ + 1);
  head[3] = uint8_t((segment_ + 1) >> 8);

  entry16_ = pc_.registerEntry([this](pc::Regs& r) { command(r.stackWord); }, "player command 16");
  entry32_ = pc_.registerEntry([this](pc::Regs& r) { command(r.ax()); }, "player command 32");
  previous2F_ = pc_.getVector(0x2F);
  entry2F_ = pc_.registerEntry(
      [this](pc::Regs& r) {
        if (r.ax() == kPlayerQueryAx && r.bx() == kPlayerQueryBx && r.cx() == kPlayerQueryCx) {
          r.setAx(0);
          r.setBx(kPlayerReplyBx);
          r.setCx(kPlayerReplyCx);
          r.es = segment_;
          r.setDi(4);
          return;
        }
        if (!previous2F_.isNull()) pc_.farCall(previous2F_, r);
      },
      "player multiplex");
  pc_.setVector(0x2F, entry2F_);
  resetBlock();
  if (outChannels_ > 0) pc_.soundSink()->configure(rate_, outChannels_);
  clockStart_ = pc_.now();
  samplesWritten_ = 0;
  wrote(0);
  pc_.addDevice(this);
  installed_ = true;
  return true;
}

void ResidentPlayer::resetBlock() {
  uint8_t* b = block();
  std::fill(b, b + kBlockSize, 0);
  b[kBlockChannels] = uint8_t(moduleLoaded_ ? engine_.channels() : 0);
  auto putFar = [b](uint32_t at, pc::FarPtr p) {
    b[at] = uint8_t(p.off), b[at + 1] = uint8_t(p.off >> 8);
    b[at + 2] = uint8_t(p.seg), b[at + 3] = uint8_t(p.seg >> 8);
  };
  putFar(kBlockCommand16, entry16_);
  putFar(kBlockCommand32, entry32_);
  b[kBlockVolume] = kFullVolume;
  lastVolume_ = kFullVolume;
  gain_ = 1.0;
}

void ResidentPlayer::prepare(const std::vector<uint8_t>& module, int level, std::string& error) {
  playing_ = false;
  moduleLoaded_ = !module.empty() && engine_.load(module.data(), module.size(), error);
  level_ = std::clamp(level, 0, 255) / 128.0;
  aborted_ = false;
  timerOwned_ = false;
  lastCommand_ = -1;
  renderedTicks_ = 0;
  resetBlock();
}

void ResidentPlayer::finishProgram() {
  advanceTo(pc_.now());
  playing_ = false;
  engine_.unload();
  moduleLoaded_ = false;
}

bool ResidentPlayer::aborted() const { return aborted_; }

void ResidentPlayer::command(int n) {
  if (n != 2 || lastCommand_ != 2)
    pc_.trace("command", {{"n", int64_t(n)}, {"source", std::string("player")}});
  lastCommand_ = n;
  switch (n) {
    case 0:
      timerOwned_ = false;  // the music plays unaided: it always does here
      pc_.spend(pc::kPlayerCommandCost);
      break;
    case 1:
      timerOwned_ = true;
      pc_.spend(pc::kPlayerCommandCost);
      break;
    case 2:
      // The music catches up with the time the call took. A call in which
      // no tick comes brings the caller nothing new: it is a wait.
      advanceTo(pc_.now());
      if (playing_ && nextTick_ <= pc_.now() + pc::kPlayerCommandCost)
        pc_.spend(pc::kPlayerCommandCost);
      else
        pc_.wait(pc::kPlayerCommandCost);
      break;
    case 3: {
      pc_.spend(pc::kPlayerStartCost);
      advanceTo(pc_.now());
      uint8_t* b = block();
      std::fill(b + kBlockMarks, b + kBlockMarks + kMarkCount, 0);
      std::fill(b + kBlockNoteFlags, b + kBlockNoteFlags + 32, 0);
      b[kBlockRow] = b[kBlockOrder] = 0;
      b[kBlockTicks] = b[kBlockTicks + 1] = b[kBlockTicks + 2] = b[kBlockTicks + 3] = 0;
      if (moduleLoaded_) engine_.start(rate_, outChannels_);
      // A restart keeps the tick grid (the ticks already rendered stay where
      // they are in the sound); a first start begins it now.
      if (!playing_) nextTick_ = pc_.now();
      playing_ = !aborted_;
      renderedTicks_ = 0;
      advanceTo(pc_.now());
      break;
    }
    default:
      pc_.spend(pc::kPlayerCommandCost);
      break;
  }
}

pc::Time ResidentPlayer::nextEvent(pc::Time now) const {
  return playing_ ? std::max(now + 1, nextTick_) : pc::kNever;
}

void ResidentPlayer::advanceTo(pc::Time t) {
  // Most poll points find no request in the block and nothing due: they
  // cost a few loads and compares, the rest is out of line.
  if (!installed_) return;
  const uint8_t* b = block_;
  bool request =
      (b[kBlockAbort] && !aborted_) || b[kBlockJumpRequest] || b[kBlockVolume] != lastVolume_;
  if (!request && t < (playing_ ? nextTick_ : silenceDue_)) return;
  serve(t);
}

void ResidentPlayer::serve(pc::Time t) {
  checkRequests();
  while (playing_ && nextTick_ <= t) {
    renderTick(nextTick_);
    nextTick_ += kTickTime;
    checkRequests();
  }
  // Between modules the sound is silence, written as time passes: once a
  // piece of time has passed beyond the sound written so far.
  if (!playing_ && t >= silenceDue_) fillSilenceTo(t);
}

void ResidentPlayer::wrote(uint64_t frames) {
  samplesWritten_ += frames;
  // Without sound output no silence is ever written.
  silenceDue_ = outChannels_ == 0
                    ? pc::kNever
                    : clockStart_ + kSilencePiece + timeOfSample(samplesWritten_, rate_);
}

void ResidentPlayer::checkRequests() {
  uint8_t* b = block();
  if (b[kBlockAbort] && !aborted_) {
    aborted_ = true;
    playing_ = false;
    pc_.trace("abort");
  }
  if (b[kBlockJumpRequest]) {
    b[kBlockJumpRequest] = 0;
    uint16_t target = uint16_t(b[kBlockJumpHigh] << 8 | b[kBlockJumpLow]);
    // Song position OO * 64 + RR: a row of 40h or more runs into later orders.
    int position = (target >> 8) * 64 + (target & 0xFF);
    bool taken = playing_ && moduleLoaded_ && engine_.jump(position / 64, position % 64);
    pc_.trace("jump", {{"target", int64_t(target)}, {"taken", taken}});
  }
  if (b[kBlockVolume] != lastVolume_) {
    lastVolume_ = b[kBlockVolume];
    pc_.trace("volume", {{"value", int64_t(lastVolume_)}});
  }
}

void ResidentPlayer::renderTick(pc::Time at) {
  const TickEvents& events = engine_.playTick();
  uint32_t tick = renderedTicks_++;
  if (outChannels_ > 0) {
    fillSilenceTo(at);
    const std::vector<int16_t>& s = engine_.samples();
    if (s.empty()) {
      // No module (or past its end): this tick is silent.
      uint64_t frames =
          samplesAt(at + kTickTime - clockStart_, rate_) - samplesAt(at - clockStart_, rate_);
      scratch_.assign(size_t(frames) * size_t(outChannels_), 0);
      writeAudio(scratch_);
    } else {
      writeAudio(s);
    }
  }
  apply(events, tick);
}

void ResidentPlayer::writeAudio(const std::vector<int16_t>& samples) {
  size_t frames = samples.size() / size_t(outChannels_);
  if (frames == 0) return;
  double target = std::min<int>(lastVolume_, kFullVolume) / double(kFullVolume);
  double step = std::clamp(target - gain_, -kGainStepPerTick, kGainStepPerTick);
  scratch_.resize(samples.size());
  applyOutputGain(samples.data(), scratch_.data(), frames, outChannels_, level_, gain_, step);
  gain_ += step;
  pc_.soundSink()->write(scratch_.data(), frames);
  wrote(frames);
}

void ResidentPlayer::fillSilenceTo(pc::Time t) {
  if (outChannels_ == 0) return;
  uint64_t target = samplesAt(t - clockStart_, rate_);
  if (target <= samplesWritten_) return;
  uint64_t frames = target - samplesWritten_;
  silence_.resize(kSilenceFrames * size_t(outChannels_));
  while (frames > 0) {
    size_t n = size_t(std::min<uint64_t>(frames, kSilenceFrames));
    pc_.soundSink()->write(silence_.data(), n);
    wrote(n);
    frames -= n;
  }
}

void ResidentPlayer::apply(const TickEvents& e, uint32_t tick) {
  uint8_t* b = block();
  // The counter counts on from whatever the program wrote into it
  // (restartTicks zeroes it): one more at the start of every tick after the
  // first one of the module.
  if (tick > 0) {
    uint32_t ticks = uint32_t(b[kBlockTicks]) | uint32_t(b[kBlockTicks + 1]) << 8 |
                     uint32_t(b[kBlockTicks + 2]) << 16 | uint32_t(b[kBlockTicks + 3]) << 24;
    ++ticks;
    b[kBlockTicks] = uint8_t(ticks);
    b[kBlockTicks + 1] = uint8_t(ticks >> 8);
    b[kBlockTicks + 2] = uint8_t(ticks >> 16);
    b[kBlockTicks + 3] = uint8_t(ticks >> 24);
  }
  if (!e.newRow) return;
  b[kBlockRow] = uint8_t(e.row);
  b[kBlockOrder] = uint8_t(e.order);
  for (auto [ch, instrument] : e.notes) {
    if (ch >= 32) continue;
    b[kBlockNoteFlags + uint32_t(ch)] = 1;
    if (instrument > 0 && instrument <= 31)
      b[kBlockInstruments + 4u * uint32_t(ch)] = uint8_t(instrument);
  }
  for (int k : e.marks) {
    if (k < 0 || k >= kMarkCount || b[kBlockMarks + uint32_t(k)]) continue;
    b[kBlockMarks + uint32_t(k)] = 1;
    pc_.trace("mark", {{"k", int64_t(k)}, {"tick", int64_t(tick)}});
  }
}

}  // namespace player
