/*
 * Turns the machine's borrowed frame pointers into shared pictures, and a captured frame back into
 * a view made of pointers. FrameCopier keeps the last picture it made, so frames must be copied in
 * their order: the repeat flags are resolved against that picture. Once made, a picture is held as
 * const, so several frames can point at it.
 */
#include "host/frame_copy.h"

#include <cstring>

namespace host {

pc::FrameInfo CapturedFrame::info() const {
  pc::FrameInfo f;
  f.number = number;
  f.time = time;
  f.program = program;
  if (!picture) return f;
  f.width = picture->width;
  f.height = picture->height;
  f.pixels = picture->pixels ? picture->pixels->data() : nullptr;
  f.dac = picture->hasDac ? picture->dac.data() : nullptr;
  f.lineDac = picture->lineDacPointers.empty() ? nullptr : picture->lineDacPointers.data();
  return f;
}

CapturedFrame FrameCopier::copy(const pc::FrameInfo& info) {
  CapturedFrame f;
  f.number = info.number;
  f.time = info.time;
  f.program = std::string(info.program);
  if (info.repeat && last_) {
    f.picture = last_;
    return f;
  }
  auto p = std::make_shared<FramePicture>();
  p->width = info.width;
  p->height = info.height;
  const size_t size =
      info.width > 0 && info.height > 0 ? size_t(info.width) * size_t(info.height) : 0;
  if (info.pixels && size) {
    // The flag alone does not decide: without earlier pixels of the same size, the frame's own are
    // copied.
    if (info.samePixels && last_ && last_->pixels && last_->pixels->size() == size)
      p->pixels = last_->pixels;
    else
      p->pixels = std::make_shared<const std::vector<uint8_t>>(info.pixels, info.pixels + size);
  }
  if (info.dac) {
    std::memcpy(p->dac.data(), info.dac, 768);
    p->hasDac = true;
  }
  if (info.lineDac && info.height > 0) {
    // Lines shown with the same DAC as the line above share its copy.
    std::vector<size_t> version(size_t(info.height));
    for (int y = 0; y < info.height; ++y) {
      if (y > 0 && info.lineDac[y] == info.lineDac[y - 1]) {
        version[size_t(y)] = version[size_t(y) - 1];
        continue;
      }
      version[size_t(y)] = p->lineDacs.size();
      p->lineDacs.insert(p->lineDacs.end(), info.lineDac[y], info.lineDac[y] + 768);
    }
    // Pointers are taken only now, because each insert above may move lineDacs. Lines with DACs A,
    // A, B have versions 0, 0, 768.
    p->lineDacPointers.resize(size_t(info.height));
    for (int y = 0; y < info.height; ++y)
      p->lineDacPointers[size_t(y)] = p->lineDacs.data() + version[size_t(y)];
  }
  last_ = p;
  f.picture = std::move(p);
  return f;
}

}  // namespace host
