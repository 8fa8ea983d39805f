// The page as the native tests of the web host see it: a page clock that
// moves only when the run yields, and a Web Audio queue that drains as the
// page clock moves. Linked instead of page_bridge.cpp (which needs emcc).
#include "host/web/page_bridge_fake.h"

#include <algorithm>

namespace host::web {

FakePage& fakePage() {
  static FakePage page;
  return page;
}

std::string pageQuery() { return fakePage().query; }
double pageNowMs() {
  ++fakePage().clockReads;
  return fakePage().nowMs;
}
void pagePresent(const uint8_t*, int, int, uint64_t) {}
void pageAudioConfigure(int, int) {}
void pageAudioWrite(const int16_t*, size_t frames) {
  FakePage& p = fakePage();
  if (p.queuedSeconds >= 0 && p.audioRate > 0) p.queuedSeconds += double(frames) / p.audioRate;
}
double pageAudioQueuedSeconds() {
  ++fakePage().clockReads;
  return fakePage().queuedSeconds;
}
bool pageTakeKey(std::string&, bool&) { return false; }
void pageFrameLog(const std::string&) {}
void pageFinished(int) {}
void pageSyncStorage() {}
void pageYield(int ms) {
  FakePage& p = fakePage();
  p.yields.push_back(ms);
  // The page's timers come back a little late, at least its clamp.
  double took = std::max<double>(ms, p.minTimerMs) + p.timerLateMs;
  p.nowMs += took;
  if (p.queuedSeconds >= 0) p.queuedSeconds = std::max(0.0, p.queuedSeconds - took / 1000.0);
}

}  // namespace host::web
