// The browser build runs no ffmpeg. The options take any --video name, so
// that the page's host refuses it with the reason: the browser has no video
// encoder (host/web/web_host.cpp).
#include "host/video_encoder.h"

namespace host {

bool VideoEncoder::supportedContainer(const std::string&) { return true; }

}  // namespace host
