#include "host/sdl_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/display_check.h"
#include "host/indexed_png.h"
#include "host/rgb_frame.h"
#include "host/screenshot.h"
#include "host/sdl_keymap.h"
#include "host/window_layout.h"
#include "host/window_notes.h"

namespace host {

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const WindowSettings& settings, std::string& error) {
  close();
  settings_ = settings;
  stopping_ = false;
  closeRequested_ = false;
  bool opened = false;
  std::string message;
  {
    std::unique_lock lock(mutex_);
    syncWanted_ = syncDone_ = 0;
    thread_ = std::thread(&SdlWindow::run, this, &message, &opened);
    // The thread reports (syncDone_ = 1) once the window is there, or not.
    synced_.wait(lock, [&] { return syncDone_ >= 1; });
  }
  if (!opened) {
    thread_.join();
    error = message;
    return false;
  }
  return true;
}

void SdlWindow::close() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SdlWindow::run(std::string* error, bool* opened) {
  {
    std::string message;
    bool ok = create(message);
    std::lock_guard lock(mutex_);
    *error = message;
    *opened = ok;
    syncWanted_ = syncDone_ = 1;
    synced_.notify_all();
    if (!ok) return;
  }
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Events are read at least every 10 ms, pictures drawn as they come.
    wake_.wait_for(lock, std::chrono::milliseconds(10), [&] {
      return stopping_ || havePending_ || syncWanted_ != syncDone_ || overlayChanged_;
    });
    if (stopping_) break;
    bool fresh = havePending_;
    if (fresh) {
      std::swap(shown_, pending_);
      havePending_ = false;
    }
    bool overlay =
        overlayChanged_ || (flashShown_ && std::chrono::steady_clock::now() > flashUntil_);
    overlayChanged_ = false;
    uint64_t ticket = syncWanted_;
    lock.unlock();
    if (overlay) applyOverlay();
    if (fresh) {
      draw();
    } else if (overlay) {
      present();
    }
    handleEvents();
    lock.lock();
    syncDone_ = ticket;
    synced_.notify_all();
  }
  lock.unlock();
  destroy();
}

bool SdlWindow::create(std::string& error) {
  // Ctrl-C in the terminal is the command's own business, not a window event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const DisplayEnvironment display = DisplayEnvironment::fromProcess();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && !*asked) asked = nullptr;
  // A Wayland display that cannot be reached is not tried: the library
  // would only print a complaint of its own before the X11 driver is tried.
  if (!asked && !waylandPossible(display))
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,kmsdrm", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = asked ? std::string("cannot open a window with SDL_VIDEODRIVER=") + asked + ": " +
                        SDL_GetError() + "; use --headless to run without one"
                  : noDisplayMessage(display);
    return false;
  }
  // Without a display SDL falls back to drivers that draw nowhere; a window
  // nobody sees is only right when asked for by name (SDL_VIDEODRIVER).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = noDisplayMessage(display);
    return false;
  }
  int w = settings_.width, h = settings_.height;
  if (w <= 0 || h <= 0) {
    // 960x720, or the largest multiple of 320x240 that leaves room on a
    // smaller display.
    w = 960, h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      int k = std::clamp(std::min((usable.w - 40) / 320, (usable.h - 60) / 240), 1, 3);
      w = 320 * k, h = 240 * k;
    }
  }
  fullscreen_ = settings_.fullscreen;
  window_ = SDL_CreateWindow("Lumenflare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    destroy();
    return false;
  }
  // No vsync: the machine paces the frames itself.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    destroy();
    return false;
  }
  if (renderedInSoftware()) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // The window's own framebuffer (shared memory with the X server), not
    // one that SDL would draw through the same software GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    toSurface_ = SDL_GetWindowSurface(window_) != nullptr;
    if (!toSurface_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (toSurface_) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
    return true;
  }
  if (!renderer_) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    destroy();
    return false;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

bool SdlWindow::renderedInSoftware() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return false;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The GL renderer's context is current on this thread: ask who draws.
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  std::string who(reinterpret_cast<const char*>(name));
  return who.find("llvmpipe") != std::string::npos || who.find("softpipe") != std::string::npos ||
         who.find("Software Rasterizer") != std::string::npos;
}

// The scaled picture and the notes straight into the window's surface, the
// rest black.
void SdlWindow::drawToSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->format->BytesPerPixel != 4) return;
  Rect r = pictureRect(surface->w, surface->h, settings_.scale != ScaleMode::Nearest);
  if (scaled_.width != r.w || scaled_.height != r.h) scaleToWindow();
  collectNotes();
  if (!noteLines_.empty()) noteBox(noteLines_, std::max(1, surface->h / 360), noteBox_);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat& f = *surface->format;
  auto pixel = [&f](uint32_t argb) {
    return (((argb >> 16) & 0xFF) >> f.Rloss) << f.Rshift |
           (((argb >> 8) & 0xFF) >> f.Gloss) << f.Gshift | ((argb & 0xFF) >> f.Bloss) << f.Bshift |
           f.Amask;
  };
  const bool direct = f.Rshift == 16 && f.Gshift == 8 && f.Bshift == 0 && !f.Rloss;
  int noteX = r.x + 8 * std::max(1, surface->h / 360),
      noteY = r.y + 8 * std::max(1, surface->h / 360);
  uint32_t black = pixel(0xFF000000u);
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                            size_t(y) * size_t(surface->pitch));
    std::fill(row, row + surface->w, black);
    int sy = y - r.y;
    if (sy < 0 || sy >= scaled_.height) continue;
    const uint32_t* src = scaled_.pixels.data() + size_t(sy) * size_t(scaled_.width);
    int x0 = std::max(0, r.x), x1 = std::min(surface->w, r.x + scaled_.width);
    for (int x = x0; x < x1; ++x) {
      uint32_t c = src[x - r.x];
      // A note over the picture: its box blended by its alpha.
      int nx = x - noteX, ny = y - noteY;
      if (!noteLines_.empty() && nx >= 0 && ny >= 0 && nx < noteBox_.width &&
          ny < noteBox_.height) {
        uint32_t n = noteBox_.pixels[size_t(ny) * size_t(noteBox_.width) + size_t(nx)];
        uint32_t a = n >> 24, ia = 255 - a;
        auto mix = [&](int shift) {
          return ((((n >> shift) & 0xFF) * a + ((c >> shift) & 0xFF) * ia) / 255) << shift;
        };
        c = 0xFF000000u | mix(16) | mix(8) | mix(0);
      }
      row[x] = direct ? (c | f.Amask) : pixel(c);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window_);
}

void SdlWindow::destroy() {
  if (noteTexture_) SDL_DestroyTexture(noteTexture_);
  noteTexture_ = nullptr;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || renderer_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  toSurface_ = false;
}

void SdlWindow::frame(const pc::FrameInfo& info) {
  if (!thread_.joinable() || !info.pixels || !info.dac || info.width <= 0 || info.height <= 0)
    return;
  {
    std::lock_guard lock(mutex_);
    // A repeat of the picture already on its way needs nothing.
    if (info.repeat && (havePending_ || shown_.width > 0)) return;
    if (havePending_) dropped_.fetch_add(1);
    Picture& p = pending_;
    p.number = info.number;
    p.width = info.width;
    p.height = info.height;
    size_t count = size_t(info.width) * size_t(info.height);
    p.pixels.assign(info.pixels, info.pixels + count);
    p.dac.assign(info.dac, info.dac + 768);
    p.lineDacs.clear();
    if (info.lineDac) {
      p.lineDacs.resize(size_t(info.height) * 768);
      for (int y = 0; y < info.height; ++y)
        std::memcpy(&p.lineDacs[size_t(y) * 768], info.lineDac[y], 768);
    }
    havePending_ = true;
  }
  wake_.notify_one();
}

bool SdlWindow::takeKeys(std::vector<WindowKey>& out) {
  if (!keysWaiting_.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(mutex_);
  out.insert(out.end(), keys_.begin(), keys_.end());
  keys_.clear();
  keysWaiting_.store(false, std::memory_order_release);
  return !out.empty();
}

void SdlWindow::pump(pc::Machine& machine, KeyTarget& keys) {
  if (thread_.joinable()) {
    std::unique_lock lock(mutex_);
    uint64_t ticket = ++syncWanted_;
    wake_.notify_one();
    synced_.wait(lock, [&] { return syncDone_ >= ticket || stopping_; });
  }
  std::vector<WindowKey> typed;
  takeKeys(typed);
  for (const WindowKey& k : typed) k.press ? keys.press(k.key) : keys.release(k.key);
  if (closeRequested()) machine.requestQuit(0);
}

void SdlWindow::queueKey(bool press, KeyCode key) {
  std::lock_guard lock(mutex_);
  keys_.push_back({press, key});
  keysWaiting_.store(true, std::memory_order_release);
}

void SdlWindow::draw() {
  const Picture& p = shown_;
  if ((!renderer_ && !toSurface_) || p.width <= 0) return;
  std::vector<const uint8_t*> lines;
  for (size_t y = 0; y * 768 < p.lineDacs.size(); ++y) lines.push_back(&p.lineDacs[y * 768]);
  pc::FrameInfo info;
  info.width = p.width;
  info.height = p.height;
  info.pixels = p.pixels.data();
  info.dac = p.dac.data();
  info.lineDac = lines.empty() ? nullptr : lines.data();
  framePicture(info, source_);
  scaleToWindow();
  present();
}

// The picture scaled to the pixels it covers in the window, as a texture of
// exactly that size (drawn 1:1, so what is shown is what a screenshot holds).
void SdlWindow::scaleToWindow() {
  if (source_.pixels.empty()) return;
  int w = 0, h = 0;
  outputSize(w, h);
  Rect r = pictureRect(w, h, settings_.scale != ScaleMode::Nearest);
  if (r.w <= 0 || r.h <= 0) return;
  {
    std::lock_guard lock(scaledMutex_);
    scaler_.scale(source_, r.w, r.h, settings_.scale, scaled_);
  }
  if (!renderer_) return;
  if (!texture_ || textureWidth_ != r.w || textureHeight_ != r.h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 r.w, r.h);
    if (!texture_) return;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureWidth_ = r.w;
    textureHeight_ = r.h;
  }
  SDL_UpdateTexture(texture_, nullptr, scaled_.pixels.data(), r.w * 4);
}

void SdlWindow::present() {
  if (toSurface_) {
    drawToSurface();
    return;
  }
  if (!renderer_) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  Rect r = pictureRect(w, h, settings_.scale != ScaleMode::Nearest);
  // A new window size scales the picture again.
  if (texture_ && (r.w != textureWidth_ || r.h != textureHeight_)) scaleToWindow();
  if (texture_) {
    SDL_Rect dest{r.x, r.y, textureWidth_, textureHeight_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  }
  drawNotes();
  SDL_RenderPresent(renderer_);
}

// Presenter thread: takes over what the machine thread set.
void SdlWindow::applyOverlay() {
  std::string title;
  {
    std::lock_guard lock(mutex_);
    title = title_;
  }
  if (window_ && title != shownTitle_) {
    shownTitle_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
  }
}

void SdlWindow::outputSize(int& w, int& h) {
  w = h = 0;
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  } else if (SDL_Surface* surface = toSurface_ ? SDL_GetWindowSurface(window_) : nullptr) {
    w = surface->w;
    h = surface->h;
  }
}

// The lines of every note shown now: the key list, the lasting note, a
// flash that has not run out.
void SdlWindow::collectNotes() {
  std::vector<std::string>& lines = noteLines_;
  lines.clear();
  if (keyList_) lines = keyListLines();
  std::lock_guard lock(mutex_);
  if (!note_.empty()) {
    if (!lines.empty()) lines.push_back("");
    lines.insert(lines.end(), note_.begin(), note_.end());
  }
  flashShown_ = !flash_.empty() && std::chrono::steady_clock::now() < flashUntil_;
  if (flashShown_) {
    if (!lines.empty()) lines.push_back("");
    lines.push_back(flash_);
  }
}

void SdlWindow::drawNotes() {
  collectNotes();
  const std::vector<std::string>& lines = noteLines_;
  if (lines.empty()) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Two pixels a font dot at 720 lines, more on larger windows.
  int scale = std::max(1, h / 360);
  noteBox(lines, scale, noteBox_);
  if (noteTexture_) SDL_DestroyTexture(noteTexture_);
  noteTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   noteBox_.width, noteBox_.height);
  if (!noteTexture_) return;
  SDL_SetTextureBlendMode(noteTexture_, SDL_BLENDMODE_BLEND);
  SDL_UpdateTexture(noteTexture_, nullptr, noteBox_.pixels.data(), noteBox_.width * 4);
  Rect r = pictureRect(w, h, settings_.scale != ScaleMode::Nearest);
  int margin = 8 * scale;
  SDL_Rect dest{r.x + margin, r.y + margin, noteBox_.width, noteBox_.height};
  SDL_RenderCopy(renderer_, noteTexture_, nullptr, &dest);
}

void SdlWindow::setTitle(const std::string& title) {
  {
    std::lock_guard lock(mutex_);
    if (title == title_) return;
    title_ = title;
    overlayChanged_ = true;
  }
  wake_.notify_one();
}

void SdlWindow::setNote(std::vector<std::string> lines) {
  {
    std::lock_guard lock(mutex_);
    if (lines == note_) return;
    note_ = std::move(lines);
    overlayChanged_ = true;
  }
  wake_.notify_one();
}

void SdlWindow::flashNote(std::string line) {
  {
    std::lock_guard lock(mutex_);
    flash_ = std::move(line);
    flashUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    overlayChanged_ = true;
  }
  wake_.notify_one();
}

void SdlWindow::setChapter(const std::string& key) {
  std::lock_guard lock(mutex_);
  chapter_ = key;
}

ArgbPicture SdlWindow::shownPicture() {
  std::lock_guard lock(scaledMutex_);
  return scaled_;
}

void SdlWindow::say(const std::string& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
  messagesWaiting_.store(true, std::memory_order_release);
}

bool SdlWindow::takeMessages(std::vector<std::string>& out) {
  if (!messagesWaiting_.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(mutex_);
  out.insert(out.end(), messages_.begin(), messages_.end());
  messages_.clear();
  messagesWaiting_.store(false, std::memory_order_release);
  return !out.empty();
}

bool SdlWindow::takeViewerKeys(std::vector<ViewerKey>& out) {
  if (!viewerKeysWaiting_.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(mutex_);
  out.insert(out.end(), viewerKeys_.begin(), viewerKeys_.end());
  viewerKeys_.clear();
  viewerKeysWaiting_.store(false, std::memory_order_release);
  return !out.empty();
}

void SdlWindow::viewerKey(ViewerKey key) {
  switch (key) {
    case ViewerKey::Fullscreen:
      fullscreen_ = !fullscreen_;
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      return;
    case ViewerKey::Screenshot:
      screenshot();
      return;
    case ViewerKey::KeyList:
      keyList_ = !keyList_;
      present();
      return;
    default: {
      std::lock_guard lock(mutex_);
      viewerKeys_.push_back(key);
      viewerKeysWaiting_.store(true, std::memory_order_release);
    }
  }
}

void SdlWindow::screenshot() {
  if (scaled_.pixels.empty()) return;
  std::string chapter;
  {
    std::lock_guard lock(mutex_);
    chapter = chapter_;
  }
  std::string folder = settings_.shotDir.empty() ? picturesFolder() : settings_.shotDir;
  std::string path = screenshotPath(folder, chapter, shown_.number);
  std::string error;
  bool ok = writeScreenshot(path, scaled_, error);
  if (ok) {
    say("screenshot " + path + " (" + std::to_string(scaled_.width) + "x" +
        std::to_string(scaled_.height) + ")");
  } else {
    say(error);
  }
  {
    std::lock_guard lock(mutex_);
    flash_ = ok ? "Screenshot " + std::filesystem::path(path).filename().string()
                : "Screenshot failed (see the terminal)";
    flashUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  }
  present();
}

void SdlWindow::releaseAll() {
  for (auto [code, extended] : held_) queueKey(false, {code, extended});
  held_.clear();
}

void SdlWindow::handleEvents() {
  if (!window_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        // Keys held when the window loses the keyboard would stay down.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          present();
        }
        break;
      case SDL_KEYDOWN: {
        SDL_Scancode sc = e.key.keysym.scancode;
        if (std::optional<ViewerKey> v = viewerKeyFor(sc, e.key.keysym.mod)) {
          if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) swallowReturn_ = true;
          // Volume and seeking keys repeat while held; the others do not.
          bool repeats = *v == ViewerKey::VolumeDown || *v == ViewerKey::VolumeUp ||
                         *v == ViewerKey::Back || *v == ViewerKey::Forward;
          if (!e.key.repeat || repeats) viewerKey(*v);
          break;
        }
        if (e.key.repeat) break;  // the PC keyboard repeats on its own
        KeyCode key;
        if (!pcKeyForScancode(sc, key)) break;
        if (held_.insert({key.code, key.extended}).second) queueKey(true, key);
        break;
      }
      case SDL_KEYUP: {
        SDL_Scancode sc = e.key.keysym.scancode;
        if (isViewerScancode(sc)) break;
        if (swallowReturn_ && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
          swallowReturn_ = false;
          break;
        }
        KeyCode key;
        if (!pcKeyForScancode(sc, key)) break;
        if (held_.erase({key.code, key.extended})) queueKey(false, key);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace host
