// The C++ side's calls into the page (page.js, reached through
// Module.page): picture, sound, keys, frame log, storage and the host
// clock. Everything crosses as numbers and heap pointers; the page copies
// what it keeps before the call returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host::web {

// The URL's query string ("?autoplay&frames=10" or "").
std::string pageQuery();
// Milliseconds of the page's monotonic clock (performance.now()).
double pageNowMs();
// A width x height RGBA picture for the canvas: display frame `frame`.
void pagePresent(const uint8_t* rgba, int width, int height, uint64_t frame);
// Web Audio: the format, interleaved samples, and what is written but not
// yet heard (-1 while the audio context is not running: nothing is heard
// before the first click or key).
void pageAudioConfigure(int rate, int channels);
void pageAudioWrite(const int16_t* samples, size_t frames);
double pageAudioQueuedSeconds();
// The next key event of the page: true with the KeyboardEvent.code and
// whether it went down.
bool pageTakeKey(std::string& code, bool& down);
// Lines of the frame log (each ending in a newline), and the end of the run.
void pageFrameLog(const std::string& lines);
void pageFinished(int status);
// Writes the C: and user folders back to IndexedDB (in the background).
void pageSyncStorage();
// Gives the browser its turn: returns after `ms` milliseconds (0: as soon
// as pending events have run). The run's stack is kept (Asyncify).
void pageYield(int ms);

}  // namespace host::web
