// The window of a run: the scan-out at 4:3 at any window size, scaled by
// the host (sharp by default, see sharp_scaler.h) to exactly the pixels
// shown, redrawn at every frame with vsync off since the machine keeps its
// own 70 Hz. Its events are pumped from the machine's input polling: keys go
// to the PC keyboard as scan codes, except the viewer's own keys
// (window_controls.h); F11 and Alt+Enter toggle full screen, F1 shows the
// key list, F12 writes the picture as shown into the pictures folder,
// closing the window ends the run. Notes ("Paused", "Seeking") are drawn
// over the picture, never into it.
#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/key_target.h"
#include "host/scale_mode.h"
#include "host/sharp_scaler.h"
#include "host/window_controls.h"
#include "pc/machine.h"

namespace host {

// Lets something happen at most once per interval of host time.
class Pacer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit Pacer(Clock::duration interval) : interval_(interval) {}
  // True (and the interval starts again) when `now` is at least one
  // interval after the last time it was true, or the first time.
  bool due(Clock::time_point now) {
    if (started_ && now - last_ < interval_) return false;
    started_ = true;
    last_ = now;
    return true;
  }

 private:
  Clock::duration interval_;
  Clock::time_point last_;
  bool started_ = false;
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
  // Opens the window. False with a message (no display...).
  bool open(const WindowSettings& settings, std::string& error);
  // Where the keys that are neither the PC's nor the window's own go.
  void setControls(ViewerControls* controls) { controls_ = controls; }
  void setTitle(const std::string& title);
  // A note that stays until replaced or cleared ("Paused", "Seeking...").
  void setNote(std::vector<std::string> lines);
  // A note for about two seconds ("Volume 60 %").
  void flashNote(std::string line);
  // The chapter the picture belongs to (screenshot names).
  void setChapter(std::string key) { chapter_ = std::move(key); }
  // Draws the last picture and the notes again (while the machine holds).
  void redraw();
  // The picture as shown, for tests: output size and pixels.
  const ArgbPicture& shownPicture() const { return scaled_; }
  void frame(const pc::FrameInfo& info) override;
  // Handles pending window events (and draws a frame still waiting).
  void pump(pc::Machine& machine, KeyTarget& keys);
  // pump, at most about once a millisecond of host time: poll points come
  // every few microseconds and SDL_PollEvent is not free.
  void pollEvents(pc::Machine& machine, KeyTarget& keys);
  void close();

 private:
  void keepFrame(const pc::FrameInfo& info);
  void drawIfDue();
  void draw();
  void present();
  void screenshot();
  void releaseAll(KeyTarget& keys);
  void toggleFullscreen();
  void scaleToWindow();
  void drawNotes();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* noteTexture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  WindowSettings settings_;
  bool fullscreen_ = false;
  ViewerControls* controls_ = nullptr;
  std::string title_;
  std::vector<std::string> note_;
  std::string flash_;
  std::chrono::steady_clock::time_point flashUntil_{};
  bool keyList_ = false;
  std::string chapter_;
  uint64_t frameNumber_ = 0;
  ArgbPicture source_, scaled_, noteBox_;
  // The last frame, for screenshots and redraws.
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> dac_;
  std::vector<uint8_t> lineDacs_;  // height*768 when the DAC changed mid-frame
  int width_ = 0, height_ = 0;
  std::set<std::pair<uint8_t, bool>> held_;
  bool swallowReturn_ = false;  // the Enter of Alt+Enter
  // Pacing against the host's clock: events are read about once a
  // millisecond, and pictures drawn at most every kMinPresentInterval (a
  // 70 Hz frame is 14.3 ms; a burst of frames after a stall shows its last).
  Pacer pumpPacer_{std::chrono::milliseconds(1)};
  Pacer presentPacer_{std::chrono::milliseconds(8)};
  bool havePicture_ = false;
  bool pendingRedraw_ = false;
};

}  // namespace host
