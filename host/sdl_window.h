// The window of a run: the scan-out at 4:3 at any window size (whole
// multiples, or smooth with the option), redrawn at every frame with vsync
// off since the machine keeps its own 70 Hz. Its events are pumped from the
// machine's input polling: keys go to the PC keyboard as scan codes,
// Alt+Enter toggles fullscreen, F12 writes lumenf-shot-NNNN.png of the last
// frame, closing the window ends the run.
#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/key_target.h"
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

class SdlWindow : public pc::FrameSink {
 public:
  ~SdlWindow() override;
  // Opens the window. False with a message (no display...).
  bool open(bool smooth, std::string shotDir, std::string& error);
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

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  bool smooth_ = false;
  bool fullscreen_ = false;
  std::string shotDir_;
  // The last frame, for screenshots and redraws.
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> dac_;
  std::vector<uint8_t> lineDacs_;  // height*768 when the DAC changed mid-frame
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> argb_;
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

// Where the next screenshot goes: the first lumenf-shot-NNNN.png not yet in
// `dir`.
std::string nextShotPath(const std::string& dir);

}  // namespace host
