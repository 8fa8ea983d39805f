// The fake page of the web host's native tests (see page_bridge_fake.cpp).
#pragma once

#include <string>
#include <vector>

#include "host/web/page_bridge.h"

namespace host::web {

struct FakePage {
  std::string query;
  double nowMs = 0;
  double minTimerMs = 4;      // the browser's clamp of chained timers
  double timerLateMs = 0;     // how late each timer comes back
  double queuedSeconds = -1;  // -1: Web Audio not running
  double audioRate = 0;       // frames a second of what pageAudioWrite adds
  std::vector<int> yields;    // the waits asked for, in ms
  int clockReads = 0;         // calls of pageNowMs and pageAudioQueuedSeconds
};
FakePage& fakePage();

}  // namespace host::web
