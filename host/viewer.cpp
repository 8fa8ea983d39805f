#include "host/viewer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace host {
namespace {
constexpr int kVolumeStep = 10;
// Frames of 10 s of show.
const uint64_t kTenSeconds = uint64_t(std::lround(10 * kFramesPerSecond));
// F9 within this much of a chapter's start goes to the one before it.
const uint64_t kChapterGrace = uint64_t(std::lround(2 * kFramesPerSecond));
}  // namespace

Viewer::Viewer(SdlWindow& window, SdlAudio* device, Seeker& seeker, const ChapterTracker& chapters,
               int volume, std::optional<ChapterTable> show, std::function<bool()> interrupted)
    : window_(window),
      device_(device),
      seeker_(seeker),
      chapters_(chapters),
      show_(std::move(show)),
      interrupted_(std::move(interrupted)),
      volume_(std::clamp(volume, 0, 100)) {}

void Viewer::attach(pc::Machine& machine, bool paced) {
  machine_ = &machine;
  paced_ = paced;
  if (pacer_) resyncs_ += pacer_->resyncs();
  pacer_.reset();
  freshPacer_ = true;
  restart_.reset();
}

void Viewer::takeWindowKeys() {
  pressed_.clear();
  if (!window_.takeViewerKeys(pressed_)) return;
  for (ViewerKey k : pressed_) viewerKey(k);
}

std::string Viewer::title(const Chapter* c, pc::Time time, pc::Time total, bool paused) {
  std::string t = "Lumenflare";
  if (c) t += " \u2014 " + c->title;
  if (c && c->key != "setup" && c->key != "launcher") {
    t += " \u2014 " + clockText(time);
    if (total > 0) t += " / " + clockText(total);
  }
  if (paused) t += " \u2014 paused";
  return t;
}

void Viewer::updateTitle() {
  window_.setTitle(title(chapters_.current(), time_, show_ ? show_->endTime : 0, paused_));
}

std::string Viewer::where(uint64_t frame) const {
  const Chapter* c = chapters_.chapterAt(frame);
  return c ? c->title : clockText(pc::timeOfDots(int64_t(frame) * pc::kDotsPerFrame));
}

void Viewer::frame(const pc::FrameInfo& info) {
  frame_ = info.number;
  time_ = info.time;
  auto now = std::chrono::steady_clock::now();
  if (seeker_.active()) {
    // The note says how far the seek has come, a few times a second.
    if (now - lastNote_ > std::chrono::milliseconds(200)) {
      lastNote_ = now;
      window_.setNote({"Seeking to " + seekText_ + " ...", "now at " + clockText(info.time)});
      window_.setTitle("Lumenflare \u2014 seeking to " + seekText_);
    }
    return;
  }
  if (!seekText_.empty()) {
    // The seek ended with this frame: sound starts again from here.
    seekText_.clear();
    window_.setNote({});
    if (device_) device_->startTimeline(info.time);
    freshPacer_ = true;
  }
  if (const Chapter* c = chapters_.current()) window_.setChapter(c->key);
  updateTitle();
}

const int16_t* Viewer::deviceSound(const int16_t* samples, size_t count) {
  int level = volume();
  if (level >= 100) return samples;
  scaled_.resize(count);
  for (size_t i = 0; i < count; ++i) scaled_[i] = int16_t(int32_t(samples[i]) * level / 100);
  return scaled_.data();
}

std::optional<uint64_t> Viewer::takeRestart() {
  std::optional<uint64_t> r = restart_;
  restart_.reset();
  return r;
}

void Viewer::seekForward(const StartPoint& target, const std::string& what) {
  seeker_.seekTo(target);
  seekText_ = what;
  paused_ = false;
  lastNote_ = {};
  window_.setNote({"Seeking to " + what + " ..."});
  window_.setTitle("Lumenflare \u2014 seeking to " + what);
  // What the device still holds belongs to where the seek began.
  if (device_) device_->startTimeline(machine_ ? machine_->now() : 0);
}

void Viewer::seekBack(uint64_t frame, const std::string& what) {
  if (!machine_) return;
  restart_ = frame;
  seekText_ = what;
  paused_ = false;
  window_.setNote({"Seeking to " + what + " ...", "(from the start)"});
  window_.setTitle("Lumenflare \u2014 seeking to " + what);
  if (device_) device_->startTimeline(machine_->now());
  // The run unwinds and starts again (see Host::takeRestart).
  machine_->requestQuit(0);
}

void Viewer::viewerKey(ViewerKey key) {
  switch (key) {
    case ViewerKey::Pause:
      if (seeker_.active() || restart_) return;
      paused_ = !paused_;
      updateTitle();
      return;
    case ViewerKey::Mute:
      muted_ = !muted_;
      window_.flashNote(muted_ ? "Sound off (F4: on)"
                               : "Sound on, volume " + std::to_string(volume_) + " %");
      return;
    case ViewerKey::VolumeDown:
    case ViewerKey::VolumeUp:
      volume_ =
          std::clamp(volume_ + (key == ViewerKey::VolumeUp ? kVolumeStep : -kVolumeStep), 0, 100);
      muted_ = false;
      window_.flashNote("Volume " + std::to_string(volume_) + " %");
      return;
    case ViewerKey::Forward: {
      StartPoint target;
      target.kind = StartPoint::Kind::Time;
      // A second press while seeking goes 10 s further.
      pc::Time from = seeker_.active() && seeker_.target().kind == StartPoint::Kind::Time
                          ? seeker_.target().time
                          : time_;
      target.time = from + 10 * pc::kSecond;
      target.text = clockText(target.time);
      seekForward(target, target.text);
      return;
    }
    case ViewerKey::NextChapter: {
      if (show_ && !seeker_.active() &&
          chapters_.table().chapters.size() >= show_->chapters.size()) {
        window_.flashNote("This is the last chapter");
        return;
      }
      StartPoint target;
      target.kind = StartPoint::Kind::NextChapter;
      seekForward(target, "the next chapter");
      return;
    }
    case ViewerKey::Back: {
      uint64_t from = restart_ ? *restart_ : frame_;
      uint64_t to = from > kTenSeconds ? from - kTenSeconds : 0;
      seekBack(to, clockText(pc::timeOfDots(int64_t(to) * pc::kDotsPerFrame)));
      return;
    }
    case ViewerKey::PreviousChapter: {
      uint64_t from = restart_ ? *restart_ : frame_;
      // The start of this chapter, or of the one before when this one has
      // only just begun (or a seek back to its start is already under way).
      const Chapter* here = chapters_.chapterAt(from);
      const Chapter* to = here;
      if (here && (from - here->frame <= kChapterGrace || restart_)) {
        to = nullptr;
        for (const Chapter& c : chapters_.table().chapters)
          if (c.frame < here->frame) to = &c;
      }
      seekBack(to ? to->frame : 0, to ? to->title : "the start");
      return;
    }
    case ViewerKey::Fullscreen:
    case ViewerKey::KeyList:
    case ViewerKey::Screenshot:
      return;  // the window's own
  }
}

void Viewer::hold() {
  if (device_) device_->setPaused(true);
  window_.setNote({"Paused", "(Pause or F3: go on)"});
  updateTitle();
  // Ctrl-C lets go: the next poll point then ends the run.
  while (paused_ && machine_ && !machine_->quitRequested() && !(interrupted_ && interrupted_())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    takeWindowKeys();
    if (window_.closeRequested()) machine_->requestQuit(0);
  }
  if (device_) device_->setPaused(false);
  if (seekText_.empty()) window_.setNote({});
  updateTitle();
  freshPacer_ = true;
}

void Viewer::pace(pc::Time virtualNow) {
  // A seek runs as fast as the host can.
  if (seeker_.active() || restart_) {
    freshPacer_ = true;
    return;
  }
  if (paused_) hold();
  if (!paced_ || !machine_) return;
  if (freshPacer_) {
    // The reference starts again here: no resync for the time held.
    if (device_) device_->takeDrySpell();
    if (pacer_) resyncs_ += pacer_->resyncs();
    pacer_.emplace(*machine_, device_, [m = machine_] { return m->quitRequested(); });
    freshPacer_ = false;
  }
  pacer_->pace(virtualNow);
}

}  // namespace host
