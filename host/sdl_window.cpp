#include "host/sdl_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/screenshot.h"
#include "host/sdl_keymap.h"
#include "host/window_layout.h"
#include "host/window_notes.h"

namespace host {

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const WindowSettings& settings, std::string& error) {
  settings_ = settings;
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
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error =
        "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
        "use --headless to run without one";
    return false;
  }
  int w = settings_.width, h = settings_.height;
  if (w <= 0 || h <= 0) {
    // 960x720, or the largest multiple of 320x240 that leaves room on a
    // smaller display.
    w = 960, h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      int k = std::clamp(std::min((usable.w - 40) / 320, (usable.h - 60) / 240), 1, 3);
      w = 320 * k, h = 240 * k;
    }
  }
  fullscreen_ = settings_.fullscreen;
  window_ =
      SDL_CreateWindow("Lumenflare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                       SDL_WINDOW_RESIZABLE | (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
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
  if (noteTexture_) SDL_DestroyTexture(noteTexture_);
  noteTexture_ = nullptr;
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
  frameNumber_ = info.number;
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
  std::vector<const uint8_t*> lines;
  for (size_t y = 0; y * 768 < lineDacs_.size(); ++y) lines.push_back(&lineDacs_[y * 768]);
  pc::FrameInfo info;
  info.width = width_;
  info.height = height_;
  info.pixels = pixels_.data();
  info.dac = dac_.data();
  info.lineDac = lines.empty() ? nullptr : lines.data();
  framePicture(info, source_);
  scaleToWindow();
  present();
}

// The picture scaled to the pixels it covers in the window, as a texture of
// exactly that size (drawn 1:1, so what is shown is what a screenshot holds).
void SdlWindow::scaleToWindow() {
  if (!renderer_ || source_.pixels.empty()) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  Rect r = pictureRect(w, h, settings_.scale != ScaleMode::Nearest);
  if (r.w <= 0 || r.h <= 0) return;
  scalePicture(source_, r.w, r.h, settings_.scale, scaled_);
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
  if (!renderer_) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    Rect r = pictureRect(w, h, settings_.scale != ScaleMode::Nearest);
    if (r.w != textureWidth_ || r.h != textureHeight_) {
      scaleToWindow();
      r = pictureRect(w, h, settings_.scale != ScaleMode::Nearest);
    }
    SDL_Rect dest{r.x, r.y, textureWidth_, textureHeight_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  }
  drawNotes();
  SDL_RenderPresent(renderer_);
}

void SdlWindow::drawNotes() {
  std::vector<std::string> lines;
  if (keyList_) lines = keyListLines();
  if (!note_.empty()) {
    if (!lines.empty()) lines.push_back("");
    lines.insert(lines.end(), note_.begin(), note_.end());
  }
  if (!flash_.empty() && std::chrono::steady_clock::now() < flashUntil_) {
    if (!lines.empty()) lines.push_back("");
    lines.push_back(flash_);
  } else {
    flash_.clear();
  }
  if (lines.empty()) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Text of 16 dots a line at about 1/30 of the height, two or more pixels a dot at 720 lines.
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
  if (!window_ || title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::setNote(std::vector<std::string> lines) {
  if (lines == note_) return;
  note_ = std::move(lines);
  redraw();
}

void SdlWindow::flashNote(std::string line) {
  flash_ = std::move(line);
  flashUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  redraw();
}

void SdlWindow::redraw() {
  if (pendingRedraw_) {
    draw();
  } else {
    present();
  }
}

void SdlWindow::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlWindow::screenshot() {
  if (scaled_.pixels.empty()) return;
  std::string folder = settings_.shotDir.empty() ? picturesFolder() : settings_.shotDir;
  std::string path = screenshotPath(folder, chapter_, frameNumber_);
  std::string error;
  if (writeScreenshot(path, scaled_, error)) {
    std::fprintf(stderr, "lumenf: screenshot %s (%dx%d)\n", path.c_str(), scaled_.width,
                 scaled_.height);
    flashNote("Screenshot " + std::filesystem::path(path).filename().string());
  } else {
    std::fprintf(stderr, "lumenf: %s\n", error.c_str());
    flashNote("Screenshot failed (see the terminal)");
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
        SDL_Scancode sc = e.key.keysym.scancode;
        if (std::optional<ViewerKey> v = viewerKeyFor(sc, e.key.keysym.mod)) {
          if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) swallowReturn_ = true;
          // Volume and seeking keys repeat while held; the others do not.
          bool repeats = *v == ViewerKey::VolumeDown || *v == ViewerKey::VolumeUp ||
                         *v == ViewerKey::Back || *v == ViewerKey::Forward;
          if (e.key.repeat && !repeats) break;
          if (*v == ViewerKey::Fullscreen) {
            toggleFullscreen();
          } else if (*v == ViewerKey::Screenshot) {
            screenshot();
          } else if (*v == ViewerKey::KeyList) {
            keyList_ = !keyList_;
            redraw();
          } else if (controls_) {
            controls_->viewerKey(*v);
          }
          break;
        }
        if (e.key.repeat) break;  // the PC keyboard repeats on its own
        KeyCode key;
        if (!pcKeyForScancode(sc, key)) break;
        if (held_.insert({key.code, key.extended}).second) keys.press(key);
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
        if (held_.erase({key.code, key.extended})) keys.release(key);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace host
