// The window of a run: the scan-out at 4:3 at any window size (whole
// multiples, or smooth with the option). The window lives on a presenter
// thread of its own, so presenting never blocks the machine: frame() only
// hands the picture over, and a picture the presenter had no time to show
// before the next one came is dropped (and counted). Its events are read
// there too: keys wait in a queue until the machine thread takes them
// (deliverEvents), Alt+Enter toggles fullscreen, F12 writes
// lumenf-shot-NNNN.png of the shown frame, closing the window asks the run
// to end. Redrawn at every new picture with vsync off, since the machine
// keeps its own 70 Hz. Where the only renderer is OpenGL drawn in software
// (Mesa's llvmpipe, e.g. under Xvfb), the picture is scaled straight into
// the window's surface instead, which costs a fraction of it.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/key_target.h"
#include "pc/machine.h"

namespace host {

// A key the window saw, for the machine.
struct WindowKey {
  bool press = false;
  KeyCode key;
  friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

class SdlWindow : public pc::FrameSink {
 public:
  ~SdlWindow() override;
  // Opens the window (on the presenter thread). False with a message (no
  // display...).
  bool open(bool smooth, std::string shotDir, std::string& error);
  // Hands the frame to the presenter; never waits for it.
  void frame(const pc::FrameInfo& info) override;
  // Machine thread: the keys typed since the last call, in order; true when
  // there are any. Cheap when there are none.
  bool takeKeys(std::vector<WindowKey>& out);
  // The window was closed.
  bool closeRequested() const { return closeRequested_.load(); }
  // Pictures handed over that were never shown.
  uint64_t droppedFrames() const { return dropped_.load(); }
  // Waits until the presenter has handled every frame and event given so
  // far (tests), then hands the keys to `keys` and a close to `machine`.
  void pump(pc::Machine& machine, KeyTarget& keys);
  void close();

 private:
  struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels, dac, lineDacs;  // lineDacs: height*768, or empty
  };
  void run(bool smooth, std::string* error, bool* opened);
  bool create(bool smooth, std::string& error);
  void destroy();
  void handleEvents();
  void draw();
  void present();
  bool renderedInSoftware() const;
  void drawToSurface();
  void screenshot();
  void releaseAll();
  void queueKey(bool press, KeyCode key);

  std::thread thread_;
  // Shared between the machine and the presenter.
  std::mutex mutex_;
  std::condition_variable wake_, synced_;
  bool stopping_ = false;
  Picture pending_;
  bool havePending_ = false;
  uint64_t syncWanted_ = 0, syncDone_ = 0;
  std::vector<WindowKey> keys_;
  std::atomic<bool> keysWaiting_{false};
  std::atomic<bool> closeRequested_{false};
  std::atomic<uint64_t> dropped_{0};
  // The presenter's own.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  bool toSurface_ = false;  // no renderer: scaled into the window surface
  bool smooth_ = false;
  bool fullscreen_ = false;
  std::string shotDir_;
  Picture shown_;
  std::vector<uint32_t> argb_;
  std::set<std::pair<uint8_t, bool>> held_;
  bool swallowReturn_ = false;  // the Enter of Alt+Enter
};

// Where the next screenshot goes: the first lumenf-shot-NNNN.png not yet in
// `dir`.
std::string nextShotPath(const std::string& dir);

}  // namespace host
