// What the window's own keys do to a run, on top of the one clock: pause
// holds the pacer (the clock stands still, the audio device holds, window
// events are still pumped), volume scales what goes to the audio device,
// a seek forward runs on unpaced with picture and sound suppressed until the
// target frame, and a seek back asks for the run to start again from
// power-on, replaying the keys typed before the target, and then seeks
// forward to it. The title names the chapter and the time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/chapters.h"
#include "host/run_pacer.h"
#include "host/sdl_audio.h"
#include "host/sdl_window.h"
#include "host/seeking.h"
#include "host/window_controls.h"

namespace host {

// One frame of the display: 359200 / 25175000 s.
constexpr double kFramesPerSecond = 25175000.0 / 359200.0;

class Viewer : public ViewerControls, public pc::Pacer {
 public:
  Viewer(SdlWindow& window, SdlAudio* device, Seeker& seeker, const ChapterTracker& chapters,
         int volume, std::optional<ChapterTable> show, std::function<bool()> interrupted);
  // A machine (re)started: `paced` holds virtual time to the host's
  // reference.
  void attach(pc::Machine& machine, bool paced);
  void viewerKey(ViewerKey key) override;
  // Machine thread: acts on the viewer keys the window has seen.
  void takeWindowKeys();
  // Resyncs of the pacers of this run.
  uint64_t resyncs() const { return resyncs_ + (pacer_ ? pacer_->resyncs() : 0); }
  void pace(pc::Time virtualNow) override;
  // Every frame, after the chapters saw it.
  void frame(const pc::FrameInfo& info);
  // The sound for the audio device: scaled by the volume (points into a
  // buffer of the viewer when not at full level).
  const int16_t* deviceSound(const int16_t* samples, size_t count);
  // A seek back: the run must start again and then seek to this frame.
  std::optional<uint64_t> takeRestart();
  bool paused() const { return paused_; }
  int volume() const { return muted_ ? 0 : volume_; }
  // The title for the window at a frame of `time` in chapter `c`.
  static std::string title(const Chapter* c, pc::Time time, pc::Time total, bool paused);

 private:
  void hold();

 public:
  // Runs on without picture and sound up to `target` (also --start).
  void seekForward(const StartPoint& target, const std::string& what);

 private:
  void seekBack(uint64_t frame, const std::string& what);
  void updateTitle();
  std::string where(uint64_t frame) const;

  SdlWindow& window_;
  SdlAudio* device_;
  Seeker& seeker_;
  const ChapterTracker& chapters_;
  std::optional<ChapterTable> show_;
  std::function<bool()> interrupted_;
  pc::Machine* machine_ = nullptr;
  std::vector<ViewerKey> pressed_;
  uint64_t resyncs_ = 0;
  bool paced_ = false;
  std::optional<RunPacer> pacer_;
  bool freshPacer_ = true;  // after a pause or a seek the reference starts again
  bool paused_ = false;
  int volume_ = 100;
  bool muted_ = false;
  std::vector<int16_t> scaled_;
  uint64_t frame_ = 0;  // the last frame handed over
  pc::Time time_ = 0;
  std::optional<uint64_t> restart_;
  std::string seekText_;
  std::chrono::steady_clock::time_point lastNote_{};
};

}  // namespace host
