#include "host/sdl_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/display_check.h"
#include "host/indexed_png.h"
#include "host/rgb_frame.h"
#include "host/sdl_keymap.h"
#include "host/window_layout.h"

namespace host {

std::string nextShotPath(const std::string& dir) {
  namespace fs = std::filesystem;
  for (int n = 1;; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "lumenf-shot-%04d.png", n);
    fs::path path = fs::path(dir.empty() ? "." : dir) / name;
    std::error_code ec;
    if (!fs::exists(path, ec)) return path.string();
  }
}

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(bool smooth, std::string shotDir, std::string& error) {
  smooth_ = smooth;
  shotDir_ = std::move(shotDir);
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
  window_ = SDL_CreateWindow("Lumenflare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    close();
    return false;
  }
  // No vsync: the machine paces the frames itself.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    close();
    return false;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlWindow::close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlWindow::frame(const pc::FrameInfo& info) {
  if (!renderer_ || !info.pixels || !info.dac || info.width <= 0 || info.height <= 0) return;
  // Frames that come faster than a screen can show (a catch-up after a host
  // stall) are not drawn; a repeat of the shown picture needs no redraw.
  if (!info.repeat || !havePicture_) {
    keepFrame(info);
    pendingRedraw_ = true;
  }
  drawIfDue();
}

void SdlWindow::drawIfDue() {
  if (pendingRedraw_ && presentPacer_.due(std::chrono::steady_clock::now())) draw();
}

void SdlWindow::keepFrame(const pc::FrameInfo& info) {
  width_ = info.width;
  height_ = info.height;
  size_t count = size_t(width_) * size_t(height_);
  pixels_.assign(info.pixels, info.pixels + count);
  dac_.assign(info.dac, info.dac + 768);
  lineDacs_.clear();
  if (info.lineDac) {
    lineDacs_.resize(size_t(height_) * 768);
    for (int y = 0; y < height_; ++y)
      std::memcpy(&lineDacs_[size_t(y) * 768], info.lineDac[y], 768);
  }
  havePicture_ = true;
}

void SdlWindow::draw() {
  pendingRedraw_ = false;
  if (!texture_ || textureWidth_ != width_ || textureHeight_ != height_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    if (!texture_) return;
    SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    textureWidth_ = width_;
    textureHeight_ = height_;
  }
  size_t count = size_t(width_) * size_t(height_);
  argb_.resize(count);
  uint32_t palette[256];
  const uint8_t* paletteOf = nullptr;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* dac = lineDacs_.empty() ? dac_.data() : &lineDacs_[size_t(y) * 768];
    if (dac != paletteOf) {
      dacToArgb(dac, palette);
      paletteOf = dac;
    }
    const uint8_t* src = pixels_.data() + size_t(y) * size_t(width_);
    uint32_t* dst = argb_.data() + size_t(y) * size_t(width_);
    for (int x = 0; x < width_; ++x) dst[x] = palette[src[x]];
  }
  SDL_UpdateTexture(texture_, nullptr, argb_.data(), width_ * 4);
  present();
}

void SdlWindow::present() {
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

void SdlWindow::screenshot() {
  if (pixels_.empty()) return;
  std::string path = nextShotPath(shotDir_);
  std::string error;
  std::vector<const uint8_t*> lines;
  for (size_t y = 0; y * 768 < lineDacs_.size(); ++y) lines.push_back(&lineDacs_[y * 768]);
  if (writeIndexedPng(
          path,
          {width_, height_, pixels_.data(), dac_.data(), lines.empty() ? nullptr : lines.data()},
          error)) {
    std::fprintf(stderr, "lumenf: screenshot %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "lumenf: %s\n", error.c_str());
  }
}

void SdlWindow::releaseAll(KeyTarget& keys) {
  for (auto [code, extended] : held_) keys.release({code, extended});
  held_.clear();
}

void SdlWindow::pollEvents(pc::Machine& machine, KeyTarget& keys) {
  if (pumpPacer_.due(std::chrono::steady_clock::now())) pump(machine, keys);
}

void SdlWindow::pump(pc::Machine& machine, KeyTarget& keys) {
  if (!window_) return;
  // The last frame of a burst that came too fast to be shown.
  drawIfDue();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        machine.requestQuit(0);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) machine.requestQuit(0);
        // Keys held when the window loses the keyboard would stay down.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(keys);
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
          swallowReturn_ = true;
          break;
        }
        if (sc == SDL_SCANCODE_F12) {
          screenshot();
          break;
        }
        KeyCode key;
        if (!pcKeyForScancode(sc, key)) break;
        if (held_.insert({key.code, key.extended}).second) keys.press(key);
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
        if (held_.erase({key.code, key.extended})) keys.release(key);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace host
