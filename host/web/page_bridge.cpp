/*
 * Carries the host's calls to the JavaScript object Module.page and brings its answers back. The
 * EM_JS functions hold the JavaScript, and the host::web functions wrap them, converting strings
 * and wide integers on the way. Without a page object, sending does nothing and asking gives a
 * fallback: an empty query, no key, or -1 seconds queued.
 */
#include "host/web/page_bridge.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(char*, lumenf_page_query, (), {
  return allocateUTF8(Module.page ? Module.page.query() : "");
});
EM_JS(double, lumenf_page_now, (), { return performance.now(); });
// The page gets a view into the heap, not a copy, at four bytes a pixel: 320x200 spans 256000
// bytes.
EM_JS(void, lumenf_page_present, (const uint8_t* rgba, int width, int height, double frame), {
  if (Module.page) Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, frame);
});
EM_JS(void, lumenf_audio_configure, (int rate, int channels), {
  if (Module.page) Module.page.audioConfigure(rate, channels);
});
// HEAP16 is indexed in 16-bit units, so the byte address is halved: 4096 becomes index 2048.
EM_JS(void, lumenf_audio_write, (const int16_t* samples, int frames), {
  if (Module.page) Module.page.audioWrite(HEAP16, samples >> 1, frames);
});
EM_JS(double, lumenf_audio_queued, (), {
  return Module.page ? Module.page.audioQueuedSeconds() : -1;
});
EM_JS(char*, lumenf_take_key, (), {
  var k = Module.page ? Module.page.takeKey() : null;
  return k ? allocateUTF8(k) : 0;
});
EM_JS(void, lumenf_frame_log, (const char* lines), {
  if (Module.page) Module.page.frameLog(UTF8ToString(lines));
});
EM_JS(void, lumenf_finished, (int status), {
  if (Module.page) Module.page.finished(status);
});
EM_JS(void, lumenf_sync_storage, (), {
  if (Module.page) Module.page.syncStorage();
});
// clang-format on

namespace host::web {
namespace {
// Takes ownership of a string allocated on the JavaScript side: it is copied, then freed. Null
// gives "".
std::string takeString(char* s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}
}  // namespace

std::string pageQuery() { return takeString(lumenf_page_query()); }
double pageNowMs() { return lumenf_page_now(); }
void pagePresent(const uint8_t* rgba, int width, int height, uint64_t frame) {
  lumenf_page_present(rgba, width, height, double(frame));
}
void pageAudioConfigure(int rate, int channels) { lumenf_audio_configure(rate, channels); }
void pageAudioWrite(const int16_t* samples, size_t frames) {
  lumenf_audio_write(samples, int(frames));
}
double pageAudioQueuedSeconds() { return lumenf_audio_queued(); }
bool pageTakeKey(std::string& code, bool& down) {
  // "+Code" for a key going down, "-Code" for one coming up.
  std::string k = takeString(lumenf_take_key());
  // No waiting key arrives as an empty string; code and down then keep their old values.
  if (k.size() < 2) return false;
  down = k[0] == '+';
  code = k.substr(1);
  return true;
}
void pageFrameLog(const std::string& lines) { lumenf_frame_log(lines.c_str()); }
void pageFinished(int status) { lumenf_finished(status); }
void pageSyncStorage() { lumenf_sync_storage(); }
// A negative wait would turn into a huge one when cast to unsigned.
void pageYield(int ms) { emscripten_sleep(unsigned(ms < 0 ? 0 : ms)); }

}  // namespace host::web
