/*
 * Plays a module through libxmp and turns each of its frames into audio and row events. The order
 * is load, start, then playTick once per tick; jump works only after start. Notes and marks come
 * from ModPatterns when it can read the module, otherwise from libxmp's own events. The events and
 * samples handed out belong to the engine and are overwritten by the next tick.
 */
#include "player/module_engine.h"

#include <xmp.h>

#include <cstring>

namespace player {
namespace {
xmp_context ctx(void* p) { return static_cast<xmp_context>(p); }
}  // namespace

// A pan (E8x) on the first row of the song is where that channel sits for the
// whole song. libxmp puts every channel back to the module's own pans when
// the position jumps, so those pans are made the channels' own: after a jump
// the mix keeps its place.
void ModuleEngine::adoptFirstRowPans(void* module) {
  xmp_module* mod = static_cast<xmp_module*>(module);
  for (int ch = 0; ch < channels_ && ch < XMP_MAX_CHANNELS; ++ch) {
    ModEvent e = patterns_.at(mod->xxo[0], 0, ch);
    // The low digit 0 ... 15 becomes 0 ... 240 on libxmp's scale, where 128 is the middle: E88
    // gives 8 << 4 = 128.
    if (e.effect == 0x0E && (e.param >> 4) == 0x8) mod->xxc[ch].pan = (e.param & 0x0F) << 4;
  }
}

ModuleEngine::ModuleEngine() : context_(xmp_create_context()) {}

ModuleEngine::~ModuleEngine() {
  unload();
  xmp_free_context(ctx(context_));
}

bool ModuleEngine::load(const uint8_t* data, size_t size, std::string& error) {
  // The old module goes first, so a failed load leaves the engine empty.
  unload();
  if (size < 64) {
    error = "too short for a module (" + std::to_string(size) + " bytes)";
    return false;
  }
  int rc = xmp_load_module_from_memory(ctx(context_), data, long(size));
  if (rc != 0) {
    error = rc == -XMP_ERROR_FORMAT ? "not a module libxmp can read" : "the module is damaged";
    return false;
  }
  xmp_module_info info;
  xmp_get_module_info(ctx(context_), &info);
  channels_ = info.mod->chn;
  // The channel counts must agree, because events are looked up by libxmp's channel numbers.
  ownPatterns_ = patterns_.parse(data, size) && patterns_.channels() == channels_;
  if (ownPatterns_ && info.mod->len > 0) adoptFirstRowPans(info.mod);
  orders_ = info.mod->len;
  loaded_ = true;
  return true;
}

void ModuleEngine::unload() {
  // The player goes before the module it plays. The flags make a second call harmless.
  if (started_) xmp_end_player(ctx(context_));
  if (loaded_) xmp_release_module(ctx(context_));
  loaded_ = started_ = playing_ = ended_ = false;
  channels_ = orders_ = 0;
}

void ModuleEngine::start(int rate, int outChannels) {
  if (!loaded_) return;
  if (started_) xmp_end_player(ctx(context_));
  outChannels_ = outChannels;
  // Without audio the player still runs, at the cheapest format.
  int format = outChannels == 2 ? 0 : XMP_FORMAT_MONO;
  if (outChannels == 0) rate = 8000;
  started_ = xmp_start_player(ctx(context_), rate, format) == 0;
  // libxmp takes the mix setting only while a player is running, so it is set anew at each start.
  if (started_) xmp_set_player(ctx(context_), XMP_PLAYER_MIX, kStereoSeparation);
  playing_ = started_;
  ended_ = false;
  lastOrder_ = lastRow_ = -1;
  lastLoop_ = 0;
}

bool ModuleEngine::jump(int order, int row) {
  if (!started_ || order < 0 || order >= orders_ || row < 0 || row > 63) return false;
  // The position comes first, since xmp_set_row moves within the current one.
  xmp_set_position(ctx(context_), order);
  if (row > 0) xmp_set_row(ctx(context_), row);
  playing_ = true;
  ended_ = false;
  // No row matches -1, so the next tick reports its row even if the jump lands on the row just
  // played.
  lastOrder_ = lastRow_ = -1;
  return true;
}

const TickEvents& ModuleEngine::playTick() {
  // Cleared before any return, so a stopped or ended engine hands out no old events or audio.
  events_.clear();
  samples_.clear();
  if (!started_ || !playing_ || ended_) {
    events_.ended = ended_;
    return events_;
  }
  if (xmp_play_frame(ctx(context_)) != 0) {
    ended_ = true;
    events_.ended = true;
    return events_;
  }
  xmp_frame_info fi;
  xmp_get_frame_info(ctx(context_), &fi);
  // Returns before the copy below, so the first tick of the repeat is not heard.
  if (fi.loop_count > lastLoop_) {
    // The song came back round to its start: it has ended.
    ended_ = true;
    events_.ended = true;
    return events_;
  }
  if (outChannels_ > 0 && fi.buffer_size > 0) {
    // buffer_size counts bytes: a 20 ms stereo tick at 44100 Hz has 3528, which is 1764 samples.
    size_t count = size_t(fi.buffer_size) / sizeof(int16_t);
    samples_.resize(count);
    std::memcpy(samples_.data(), fi.buffer, count * sizeof(int16_t));
  }
  // Frame 0 catches a row that repeats itself, as in a one-row loop; the comparisons catch a new
  // row first seen at a later frame.
  if (fi.frame == 0 || fi.pos != lastOrder_ || fi.row != lastRow_) {
    events_.newRow = true;
    events_.order = fi.pos;
    events_.row = fi.row;
    lastOrder_ = fi.pos;
    lastRow_ = fi.row;
    for (int ch = 0; ch < channels_ && ch < XMP_MAX_CHANNELS; ++ch) {
      if (ownPatterns_) {
        ModEvent e = patterns_.at(fi.pattern, fi.row, ch);
        // The period decides whether a note is struck; the sample may be 0 when the cell names
        // none.
        if (e.period != 0) events_.notes.push_back({ch, e.sample});
        if (e.effect == formats::kShowMarkEffect && e.param <= kMaxMark)
          events_.marks.push_back(e.param);
        continue;
      }
      const xmp_event& e = fi.channel_info[ch].event;
      // Key values above XMP_MAX_KEYS are key-off and similar commands, not notes. A mark may
      // stand in either of the two effect columns.
      if (e.note > 0 && e.note <= XMP_MAX_KEYS) events_.notes.push_back({ch, e.ins});
      if (e.fxt == formats::kShowMarkEffect && e.fxp <= kMaxMark) events_.marks.push_back(e.fxp);
      if (e.f2t == formats::kShowMarkEffect && e.f2p <= kMaxMark) events_.marks.push_back(e.f2p);
    }
  }
  return events_;
}

}  // namespace player
