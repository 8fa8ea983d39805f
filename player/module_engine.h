// One module at a time, played tick by tick with libxmp. Besides the audio
// of each tick it reports what the player block shows: the row that started
// in the tick, the notes struck on it (channel, sample number) and the marks
// it carries (effect 8xx, xx = 0 ... 22).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/mod_format.h"
#include "player/mod_patterns.h"

namespace player {

constexpr int kMaxMark = formats::kShowMaxMark;
// Stereo separation of the mix, in percent: a hard-panned channel sounds 80 %
// on its side and 20 % on the other, wide on speakers without leaving one
// ear alone in headphones.
constexpr int kStereoSeparation = 60;

struct TickEvents {
  bool newRow = false;
  int order = 0, row = 0;
  std::vector<std::pair<int, int>> notes;  // (channel, instrument 1 ... 31)
  std::vector<int> marks;
  bool ended = false;  // the song has played its last row

  // Back to no events, keeping the lists' room (once every tick).
  void clear() {
    newRow = false;
    order = row = 0;
    notes.clear();
    marks.clear();
    ended = false;
  }
};

class ModuleEngine {
 public:
  ModuleEngine();
  ~ModuleEngine();
  ModuleEngine(const ModuleEngine&) = delete;
  ModuleEngine& operator=(const ModuleEngine&) = delete;

  // Loads a module from memory (any format libxmp reads). On failure
  // returns false with a message.
  bool load(const uint8_t* data, size_t size, std::string& error);
  void unload();
  bool loaded() const { return loaded_; }
  int channels() const { return channels_; }
  int orders() const { return orders_; }

  // Starts from order 0, row 0. outChannels: 1 or 2, or 0 for no audio
  // (the module still advances tick by tick).
  void start(int rate, int outChannels);
  bool playing() const { return playing_; }
  void stop() { playing_ = false; }

  // Plays one tick; the audio is in samples() (interleaved, empty without
  // audio or after the end).
  const TickEvents& playTick();
  const std::vector<int16_t>& samples() const { return samples_; }
  // Continues at (order, row) from the next tick; false when the order is
  // past the song.
  bool jump(int order, int row);

 private:
  void adoptFirstRowPans(void* module);  // an xmp_module

  void* context_ = nullptr;
  bool loaded_ = false, started_ = false, playing_ = false, ended_ = false;
  int channels_ = 0, orders_ = 0, outChannels_ = 0;
  int lastOrder_ = -1, lastRow_ = -1, lastLoop_ = 0;
  ModPatterns patterns_;
  bool ownPatterns_ = false;  // a ProTracker module: events from its own patterns
  TickEvents events_;
  std::vector<int16_t> samples_;
};

}  // namespace player
