// The window of a run: the scan-out at 4:3 at any window size, scaled by
// the host (sharp by default, see sharp_scaler.h) to exactly the pixels
// shown. The window lives on a presenter thread of its own, so presenting
// never blocks the machine: frame() only hands the picture over, and a
// picture the presenter had no time to show before the next one came is
// dropped (and counted). Its events are read there too: keys wait in a
// queue until the machine thread takes them, and so do the viewer's own
// keys (window_controls.h), which never reach the PC; F11 and Alt+Enter
// toggle full screen, F1 shows the key list, F12 writes the picture as shown
// into the pictures folder, closing the window asks the run to end. Notes
// ("Paused", "Seeking") are drawn over the picture, never into it. Redrawn
// at every new picture with vsync off, since the machine keeps its own 70 Hz.
// Where the only renderer is OpenGL drawn in software (Mesa's llvmpipe, e.g.
// under Xvfb), the scaled picture goes straight into the window's surface
// instead, which costs a fraction of it.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/key_target.h"
#include "host/scale_mode.h"
#include "host/sharp_scaler.h"
#include "host/window_controls.h"
#include "pc/machine.h"

namespace host {

// A key the window saw, for the machine.
struct WindowKey {
  bool press = false;
  KeyCode key;
  friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

struct WindowSettings {
  ScaleMode scale = ScaleMode::Sharp;
  int width = 0, height = 0;  // 0: 960x720, or less on a small display
  bool fullscreen = false;
  std::string shotDir;  // empty: the pictures folder
};

class SdlWindow : public pc::FrameSink {
 public:
  ~SdlWindow() override;
  // Opens the window (on the presenter thread). False with a message (no
  // display...).
  bool open(const WindowSettings& settings, std::string& error);
  // Hands the frame to the presenter; never waits for it.
  void frame(const pc::FrameInfo& info) override;
  // Machine thread: the keys typed since the last call, in order; true when
  // there are any. Cheap when there are none.
  bool takeKeys(std::vector<WindowKey>& out);
  // Machine thread: the viewer's keys pressed since the last call.
  bool takeViewerKeys(std::vector<ViewerKey>& out);
  // Machine thread: the messages for the terminal ("screenshot ..."), which
  // the host prints after ending its progress line.
  bool takeMessages(std::vector<std::string>& out);
  // Machine thread: what the presenter shows besides the picture.
  void setTitle(const std::string& title);
  // A note that stays until replaced or cleared ("Paused", "Seeking...").
  void setNote(std::vector<std::string> lines);
  // A note for about two seconds ("Volume 60 %").
  void flashNote(std::string line);
  // The chapter the picture belongs to (screenshot names).
  void setChapter(const std::string& key);
  // The picture as shown (scaled, without notes), for tests.
  ArgbPicture shownPicture();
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
    uint64_t number = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels, dac, lineDacs;  // lineDacs: height*768, or empty
  };
  void run(std::string* error, bool* opened);
  bool create(std::string& error);
  void destroy();
  void handleEvents();
  void draw();
  void present();
  bool renderedInSoftware() const;
  void drawToSurface();
  void screenshot();
  void releaseAll();
  void queueKey(bool press, KeyCode key);
  void viewerKey(ViewerKey key);
  void say(const std::string& message);
  void scaleToWindow();
  void drawNotes();
  void collectNotes();
  void outputSize(int& w, int& h);
  void applyOverlay();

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
  std::vector<ViewerKey> viewerKeys_;
  std::atomic<bool> viewerKeysWaiting_{false};
  std::vector<std::string> messages_;
  std::atomic<bool> messagesWaiting_{false};
  // What goes over the picture, set by the machine thread.
  std::string title_;
  std::vector<std::string> note_;
  std::string flash_;
  std::chrono::steady_clock::time_point flashUntil_{};
  std::string chapter_;
  bool overlayChanged_ = false;
  std::atomic<bool> closeRequested_{false};
  std::atomic<uint64_t> dropped_{0};
  // The presenter's own.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* noteTexture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  WindowSettings settings_;
  bool toSurface_ = false;  // no renderer: drawn into the window surface
  bool fullscreen_ = false;
  bool keyList_ = false;
  bool flashShown_ = false;
  std::string shownTitle_;
  Picture shown_;
  ArgbPicture source_, noteBox_;
  std::vector<std::string> noteLines_;
  std::mutex scaledMutex_;  // scaled_ is read by shownPicture()
  ArgbPicture scaled_;
  PictureScaler scaler_;
  std::set<std::pair<uint8_t, bool>> held_;
  bool swallowReturn_ = false;  // the Enter of Alt+Enter
};

}  // namespace host
