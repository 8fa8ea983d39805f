// The landscape effect's run, step by step: the entry procedure calls these
// in order, and the tests drive them one frame at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "mainpart/landscape.h"

namespace mainpart {

class LandscapeFlight {
 public:
  explicit LandscapeFlight(MainPart& part);
  ~LandscapeFlight();  // puts the saved frame hook back
  LandscapeFlight(const LandscapeFlight&) = delete;
  LandscapeFlight& operator=(const LandscapeFlight&) = delete;

  // Frame timer stopped, maps unpacked, curves, projection table, palette;
  // then the timer restarted with the landscape's frame hook.
  void prepare();
  // 64 frames toward (10, 30, 36), then the landscape palette on a screen of
  // colour 69.
  void openingTransition();
  // Whether the flight goes on (no stop key, fade not finished).
  bool flying() const;
  // One iteration of the frame loop.
  void frame();
  // Memory and frame hook back; after Space or ESC the music is moved on.
  void finish();

  LandCamera cam;
  int32_t fade = -1;
  uint32_t drawPage = 0;
  uint32_t block = 0;  // the map block, 0x200064 bytes
  std::array<uint8_t, kLandKeys> keyCounts{};

 private:
  void unpackMap(const char* name, uint32_t destOffset);
  void readCurve(PathCurve& curve, const char* name);
  void hook();

  MainPart& part_;
  runtime::Runtime& rt_;
  pc::Machine& m_;
  runtime::MemoryMark mark_{};
  uint32_t projection_ = 0;
  std::array<PathCurve, 4> curves_{};
  std::array<uint8_t, 768> palette_{};
  LandView view_{};
  std::unique_ptr<LandDrawing> drawing_;  // the maps packed for drawing
  uint32_t framesPassed_ = 0;
  bool dWasHeld_ = false;
  bool hookInstalled_ = false;
  std::function<void()> savedHook_;
};

}  // namespace mainpart
