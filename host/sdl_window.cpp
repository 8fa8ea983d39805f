/*
 * Shows the machine's frames in an SDL window and collects its key events, with the window,
 * drawing and event work done on one presenter thread that open() starts and close() joins.
 * frame() copies a picture into pending_ under mutex_ and wakes run(), which swaps it into shown_,
 * lets go of the lock and draws. Keys go the other way: handleEvents() queues them and takeKeys()
 * drains the queue. syncWanted_ and syncDone_ form a ticket counter that tells open() the window
 * has been tried and pump() that a full round of drawing and event reading is over.
 */
#include "host/sdl_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/indexed_png.h"
#include "host/rgb_frame.h"
#include "host/sdl_keymap.h"
#include "host/window_layout.h"

namespace host {

std::string nextShotPath(const std::string& dir) {
  namespace fs = std::filesystem;
  // Counting starts at 1 on every call, so a gap left by a deleted file is filled first. When the
  // lookup itself fails, exists() gives false and sets ec, so the loop ends with that path instead
  // of throwing or running on.
  for (int n = 1;; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "lumenf-shot-%04d.png", n);
    fs::path path = fs::path(dir.empty() ? "." : dir) / name;
    std::error_code ec;
    if (!fs::exists(path, ec)) return path.string();
  }
}

// A std::thread destroyed while still joinable ends the program, so the presenter has to be joined
// first.
SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(bool smooth, std::string shotDir, std::string& error) {
  // Assigning to a joinable std::thread would end the program. Closing first also means no
  // presenter is running while the plain members below are written.
  close();
  shotDir_ = std::move(shotDir);
  stopping_ = false;
  closeRequested_ = false;
  bool opened = false;
  std::string message;
  {
    // The thread writes its result to message and opened, which live on this stack. It does so
    // under the mutex before raising syncDone_ and leaves them alone afterwards, so waiting for
    // syncDone_ is what keeps those pointers valid.
    std::unique_lock lock(mutex_);
    syncWanted_ = syncDone_ = 0;
    thread_ = std::thread(&SdlWindow::run, this, smooth, &message, &opened);
    // The thread reports (syncDone_ = 1) once the window is there, or not.
    synced_.wait(lock, [&] { return syncDone_ >= 1; });
  }
  // On failure run() returns by itself. Joining makes thread_ non-joinable, which is how frame(),
  // pump() and close() recognise that there is no window.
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

void SdlWindow::run(bool smooth, std::string* error, bool* opened) {
  {
    std::string message;
    // The window and renderer are made here and not in open(), because the thread that creates
    // them is the one that must draw and read events.
    bool ok = create(smooth, message);
    std::lock_guard lock(mutex_);
    *error = message;
    *opened = ok;
    // Both counters move to 1 together, so the loop below sees no outstanding request; the first
    // pump() then takes ticket 2.
    syncWanted_ = syncDone_ = 1;
    synced_.notify_all();
    if (!ok) return;
  }
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Events are read at least every 4 ms, pictures drawn as they come.
    wake_.wait_for(lock, std::chrono::milliseconds(4),
                   [&] { return stopping_ || havePending_ || syncWanted_ != syncDone_; });
    if (stopping_) break;
    bool fresh = havePending_;
    if (fresh) {
      // Swapping costs the same for any picture size, which keeps the locked part short, and it
      // hands the old buffers back to pending_ for the next frame() to reuse.
      std::swap(shown_, pending_);
      havePending_ = false;
    }
    // The ticket is read before unlocking, so the round vouches only for requests made before it
    // began. If pump() raises syncWanted_ from 2 to 3 during this round, syncDone_ becomes 2, the
    // two differ, and the next wait returns at once for another round.
    uint64_t ticket = syncWanted_;
    // The lock must be free here: handleEvents() reaches queueKey(), which locks the same
    // non-recursive mutex, and frame() must not wait for drawing.
    lock.unlock();
    if (fresh) draw();
    handleEvents();
    lock.lock();
    syncDone_ = ticket;
    synced_.notify_all();
  }
  lock.unlock();
  destroy();
}

bool SdlWindow::create(bool smooth, std::string& error) {
  smooth_ = smooth;
  // Ctrl-C in the terminal is the command's own business, not a window event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window (no display?): ") + SDL_GetError() +
            "; use --headless to run without one";
    return false;
  }
  // Without a display SDL falls back to drivers that draw nowhere; a window
  // nobody sees is only right when asked for by name (SDL_VIDEODRIVER).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    // Nothing else has been created yet, so giving the subsystem back is all the cleanup there is.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error =
        "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
        "use --headless to run without one";
    return false;
  }
  window_ = SDL_CreateWindow("Lumenflare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
  // Only unsmoothed output can take this path, since drawToSurface() picks whole dots and does no
  // filtering. The renderer goes first because SDL does not allow a window surface and a renderer
  // on the same window.
  if (!smooth_ && renderedInSoftware()) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // The window's own framebuffer (shared memory with the X server), not
    // one that SDL would draw through the same software GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    toSurface_ = SDL_GetWindowSurface(window_) != nullptr;
    // Without a surface the software renderer is the last resort; the check further down reports
    // it if that fails too.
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

// Needs a live renderer_. Whatever cannot be found out counts as not software, which leaves the
// renderer in use.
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

// Nearest dot and line, in the colours each line was displayed with, into
// the picture's place in the window surface; the rest black.
void SdlWindow::drawToSurface() {
  const Picture& p = shown_;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // Pixels are written below as whole uint32_t values, so other pixel sizes are left undrawn. The
  // surface is asked for again on each draw because SDL replaces it when the window is resized.
  if (!surface || p.width <= 0 || surface->format->BytesPerPixel != 4) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  Rect r = pictureRect(surface->w, surface->h, false);
  uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
  uint32_t palette[256];
  const uint8_t* paletteOf = nullptr;
  // The source dot for each output column is worked out once and used for every row. With 320 dots
  // across 960 columns, columns 0 to 2 take dot 0 and column 3 takes dot 1.
  std::vector<int> column(size_t(std::max(r.w, 0)));
  for (int x = 0; x < r.w; ++x) column[size_t(x)] = int(int64_t(x) * p.width / r.w);
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                            size_t(y) * size_t(surface->pitch));
    if (y < r.y || y >= r.y + r.h) {
      std::fill(row, row + surface->w, black);
      continue;
    }
    // Only rows inside the picture get here, so r.h is above zero when it divides.
    int sy = int(int64_t(y - r.y) * p.height / r.h);
    const uint8_t* dac = p.lineDacs.empty() ? p.dac.data() : &p.lineDacs[size_t(sy) * 768];
    // The palette is rebuilt only when the row's DAC pointer changes: once for a picture with a
    // single DAC, otherwise once per source line, however many rows repeat that line.
    if (dac != paletteOf) {
      for (int i = 0; i < 256; ++i) {
        auto wide = [&](int c) {
          // Widens 6 bits to 8 by repeating the top two bits at the bottom, so the full range is
          // reached: 63 gives 252 | 3 = 255, 32 gives 128 | 2 = 130, and 0 stays 0.
          return uint8_t((dac[3 * i + c] & 0x3F) << 2 | (dac[3 * i + c] & 0x3F) >> 4);
        };
        palette[i] = SDL_MapRGB(surface->format, wide(0), wide(1), wide(2));
      }
      paletteOf = dac;
    }
    const uint8_t* src = p.pixels.data() + size_t(sy) * size_t(p.width);
    std::fill(row, row + std::max(r.x, 0), black);
    uint32_t* out = row + r.x;
    for (int x = 0; x < r.w; ++x) out[x] = palette[src[column[size_t(x)]]];
    std::fill(row + r.x + r.w, row + surface->w, black);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window_);
}

// Runs on the presenter thread, or after a failed create(). The texture belongs to the renderer
// and the renderer to the window, hence the order. Cleared pointers make a second call do nothing,
// and a null texture_ makes draw() build a new one.
void SdlWindow::destroy() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || renderer_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  toSurface_ = false;
}

// Copies everything it needs, so the caller's buffers matter only during the call. Without a
// running presenter, or with an incomplete frame, it does nothing.
void SdlWindow::frame(const pc::FrameInfo& info) {
  if (!thread_.joinable() || !info.pixels || !info.dac || info.width <= 0 || info.height <= 0)
    return;
  {
    std::lock_guard lock(mutex_);
    // A repeat of the picture already on its way needs nothing.
    if (info.repeat && (havePending_ || shown_.width > 0)) return;
    // The waiting picture is about to be overwritten without having been shown.
    if (havePending_) dropped_.fetch_add(1);
    Picture& p = pending_;
    p.width = info.width;
    p.height = info.height;
    size_t count = size_t(info.width) * size_t(info.height);
    p.pixels.assign(info.pixels, info.pixels + count);
    p.dac.assign(info.dac, info.dac + 768);
    // After a swap these buffers hold an older picture's data, and an empty lineDacs is what tells
    // the drawing code to use the single dac for every line.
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
  // The atomic flag spares the machine thread the mutex when nothing is queued. It is cleared
  // under the mutex together with the queue, so a key queued meanwhile cannot lose its flag. Keys
  // are appended to what out already holds.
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
    // A round that answers this ticket starts after the request, so it takes in the frames handed
    // over and the events pushed before the call.
    uint64_t ticket = ++syncWanted_;
    wake_.notify_one();
    synced_.wait(lock, [&] { return syncDone_ >= ticket || stopping_; });
  }
  std::vector<WindowKey> typed;
  takeKeys(typed);
  for (const WindowKey& k : typed) k.press ? keys.press(k.key) : keys.release(k.key);
  // The close flag stays set until the next open(), so each later pump() asks the machine to quit
  // again.
  if (closeRequested()) machine.requestQuit(0);
}

// Takes mutex_ itself, so it must be called without it.
void SdlWindow::queueKey(bool press, KeyCode key) {
  std::lock_guard lock(mutex_);
  keys_.push_back({press, key});
  keysWaiting_.store(true, std::memory_order_release);
}

void SdlWindow::draw() {
  if (toSurface_) {
    drawToSurface();
    return;
  }
  const Picture& p = shown_;
  if (!renderer_ || p.width <= 0) return;
  // A texture's size is fixed, so a new frame size needs a new one. If creation fails, texture_
  // stays null and the next picture tries again.
  if (!texture_ || textureWidth_ != p.width || textureHeight_ != p.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 p.width, p.height);
    if (!texture_) return;
    SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    textureWidth_ = p.width;
    textureHeight_ = p.height;
  }
  size_t count = size_t(p.width) * size_t(p.height);
  argb_.resize(count);
  uint32_t palette[256];
  const uint8_t* paletteOf = nullptr;
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* dac = p.lineDacs.empty() ? p.dac.data() : &p.lineDacs[size_t(y) * 768];
    if (dac != paletteOf) {
      dacToArgb(dac, palette);
      paletteOf = dac;
    }
    const uint8_t* src = p.pixels.data() + size_t(y) * size_t(p.width);
    uint32_t* dst = argb_.data() + size_t(y) * size_t(p.width);
    for (int x = 0; x < p.width; ++x) dst[x] = palette[src[x]];
  }
  // The last argument is the length of a row in bytes: 320 dots make 1280.
  SDL_UpdateTexture(texture_, nullptr, argb_.data(), p.width * 4);
  present();
}

// Kept apart from draw() so that an exposed or resized window can be repainted from the existing
// texture, without converting the picture again. Before the first picture there is no texture and
// the window is just black.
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
  if (texture_) {
    Rect r = pictureRect(w, h, smooth_);
    SDL_Rect dest{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  }
  SDL_RenderPresent(renderer_);
}

// Reads shown_ without the lock, which works because only run() changes it, on this same thread.
void SdlWindow::screenshot() {
  const Picture& p = shown_;
  if (p.pixels.empty()) return;
  std::string path = nextShotPath(shotDir_);
  std::string error;
  std::vector<const uint8_t*> lines;
  // One pointer per line into lineDacs: 400 lines of 768 bytes give 400 pointers. An empty
  // lineDacs gives none, and the writer then gets a null table beside the single DAC.
  for (size_t y = 0; y * 768 < p.lineDacs.size(); ++y) lines.push_back(&p.lineDacs[y * 768]);
  if (writeIndexedPng(path,
                      {p.width, p.height, p.pixels.data(), p.dac.data(),
                       lines.empty() ? nullptr : lines.data()},
                      error)) {
    std::fprintf(stderr, "lumenf: screenshot %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "lumenf: %s\n", error.c_str());
  }
}

// Queues a release for each key still down. With held_ emptied, the real key-up arriving later
// finds nothing to erase and sends no second release.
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
        if (e.key.repeat) break;  // the PC keyboard repeats on its own
        SDL_Scancode sc = e.key.keysym.scancode;
        if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)) {
          fullscreen_ = !fullscreen_;
          SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
          // The matching key-up must not reach the PC either, which never saw this Enter go down.
          swallowReturn_ = true;
          break;
        }
        if (sc == SDL_SCANCODE_F12) {
          screenshot();
          break;
        }
        KeyCode key;
        if (!pcKeyForScancode(sc, key)) break;
        // held_ lets through one press per PC key, so two host keys that map to the same code do
        // not press it twice.
        if (held_.insert({key.code, key.extended}).second) queueKey(true, key);
        break;
      }
      case SDL_KEYUP: {
        SDL_Scancode sc = e.key.keysym.scancode;
        if (sc == SDL_SCANCODE_F12) break;
        if (swallowReturn_ && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
          swallowReturn_ = false;
          break;
        }
        KeyCode key;
        if (!pcKeyForScancode(sc, key)) break;
        // A release goes out only for a press that was sent. Key-ups for keys pressed elsewhere,
        // or already let go by releaseAll(), are ignored.
        if (held_.erase({key.code, key.extended})) queueKey(false, key);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace host
