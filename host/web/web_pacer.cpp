#include "host/web/web_pacer.h"

#include <algorithm>

#include "host/web/page_bridge.h"

namespace host::web {
namespace {
// Without a turn for this long the page would stop answering; a run that is
// behind yields this often even so.
constexpr double kMaxBusyMs = 30;
// Sound written longer ago than this no longer counts as playing.
constexpr pc::Time kSilentAfter = 100 * pc::kMillisecond;
// Shortest and longest single wait for the reference.
constexpr double kMinSleepMs = 2;
constexpr double kMaxSleepMs = 20;

double toMs(pc::Time t) { return double(t) / double(pc::kMillisecond); }
pc::Time fromMs(double ms) { return pc::Time(ms * double(pc::kMillisecond)); }
}  // namespace

void PageAudioClock::start(pc::Time virtualNow, int rate) {
  start_ = virtualNow;
  rate_ = rate;
  written_ = 0;
}

std::optional<pc::Time> PageAudioClock::heardTime(pc::Time virtualNow) const {
  if (rate_ <= 0 || written_ == 0) return std::nullopt;
  pc::Time end = start_ + pc::Time(written_ * uint64_t(pc::kSecond) / uint64_t(rate_));
  if (end < virtualNow - kSilentAfter) return std::nullopt;
  double queued = pageAudioQueuedSeconds();
  if (queued < 0) return std::nullopt;
  return end - pc::Time(queued * double(pc::kSecond));
}

WebPacer::WebPacer(pc::Machine& machine, const PageAudioClock& audio,
                   std::function<void()> afterYield)
    : machine_(machine), audio_(audio), afterYield_(std::move(afterYield)) {}

void WebPacer::resync(pc::Time lag, const char* reference) {
  machine_.trace("resync", {{"behind_ms", int64_t(lag / pc::kMillisecond)},
                            {"reference", std::string(reference)}});
}

void WebPacer::yieldFor(double ms) {
  pageYield(int(ms));
  lastYieldMs_ = pageNowMs();
  if (afterYield_) afterYield_();
}

void WebPacer::keepPageAlive() {
  if (pageNowMs() - lastYieldMs_ >= kMaxBusyMs) yieldFor(0);
}

void WebPacer::pace(pc::Time virtualNow) {
  // The reference only moves on: behind the last one seen, the machine is
  // behind for sure. A waiting program paces at every idle, so the page's
  // clocks are only asked again once virtual time passes it, or moved on
  // by a millisecond (the page's turn is looked at that often).
  if (started_ && virtualNow <= lastReference_ && virtualNow - lastAsked_ < pc::kMillisecond)
    return;
  lastAsked_ = virtualNow;
  double now = pageNowMs();
  if (!started_) {
    started_ = true;
    baseMs_ = lastYieldMs_ = now;
    baseVirtual_ = virtualNow;
  }
  for (;;) {
    std::optional<pc::Time> heard = audio_.heardTime(virtualNow);
    pc::Time reference;
    if (heard) {
      reference = *heard + kAudioLead;
      // The page clock keeps in step, for when the sound stops.
      baseMs_ = now;
      baseVirtual_ = reference;
    } else {
      reference = baseVirtual_ + fromMs(now - baseMs_);
      if (reference - virtualNow > kResyncLag) {
        resync(reference - virtualNow, "clock");
        baseMs_ = now;
        baseVirtual_ = virtualNow;
        reference = virtualNow;
      }
    }
    // The page's timers run in whole milliseconds and come back a few late;
    // a lead smaller than kMinSleepMs waits for the next call (the machine
    // paces every millisecond of virtual time).
    lastReference_ = reference;
    double ahead = toMs(virtualNow - reference);
    if (ahead < kMinSleepMs || machine_.quitRequested()) {
      keepPageAlive();
      return;
    }
    // Ahead: the browser has its turn until the reference gets there.
    yieldFor(std::min(ahead, kMaxSleepMs));
    now = pageNowMs();
  }
}

}  // namespace host::web
