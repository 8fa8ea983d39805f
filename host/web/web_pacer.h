// The pacer of a realtime page: it holds the machine's one clock back to
// the page's reference and never moves it, as the native RunPacer does,
// but waits by giving the browser its turn (Asyncify) instead of sleeping
// a thread. The reference is the sound being heard while the player's
// sound reaches Web Audio (the machine may run kAudioLead ahead, what is
// scheduled), else the page's monotonic clock. A machine that fell more
// than kResyncLag behind (the tab was hidden, the browser stalled) moves
// the reference instead of racing to catch up; the trace says so.
#pragma once

#include <functional>
#include <optional>

#include "host/run_pacer.h"
#include "pc/machine.h"

namespace host::web {

// Where Web Audio is, in virtual time.
class PageAudioClock {
 public:
  // The player configured the sound at `virtualNow`: the stream starts.
  void start(pc::Time virtualNow, int rate);
  void wrote(size_t frames) { written_ += frames; }
  // Virtual time of the sound being heard now; nothing while Web Audio is
  // not running (before the first click or key) or no sound was written
  // for a while.
  std::optional<pc::Time> heardTime(pc::Time virtualNow) const;

 private:
  pc::Time start_ = 0;
  int rate_ = 0;
  uint64_t written_ = 0;
};

class WebPacer : public pc::Pacer {
 public:
  // `afterYield` runs each time the browser had its turn (page keys).
  WebPacer(pc::Machine& machine, const PageAudioClock& audio, std::function<void()> afterYield);
  void pace(pc::Time virtualNow) override;
  // Gives the browser its turn when it has not had one for a while, so a
  // run that is behind (catching up) keeps the page alive.
  void keepPageAlive();

 private:
  void yieldFor(double ms);
  void resync(pc::Time lag, const char* reference);

  pc::Machine& machine_;
  const PageAudioClock& audio_;
  std::function<void()> afterYield_;
  bool started_ = false;
  double baseMs_ = 0;  // page time of virtual time baseVirtual_
  pc::Time baseVirtual_ = 0;
  double lastYieldMs_ = 0;
  pc::Time lastReference_ = 0;  // the last reference computed
  pc::Time lastAsked_ = 0;      // virtual time when it was
};

}  // namespace host::web
