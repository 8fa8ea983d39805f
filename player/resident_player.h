// The resident part of lumenf.002: the player block in conventional memory,
// the multiplex answer, the command routines and the music clock (a Device
// of the machine: module ticks at 50 a second, rendered by virtual time).
//
// Tick k of a module plays at exactly its virtual time (command 3 + k x
// 20 ms): its row, notes, marks and counter go into the block then, and its
// audio goes to the sound sink sample-exact, silence filling the time no
// module plays (written as time passes, so a device that plays the sound
// always has the latest of it). A realtime host paces the machine by that
// sound, so what the block says is what is being heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "player/module_engine.h"
#include "player/options.h"

namespace player {

class ResidentPlayer : public pc::Device {
 public:
  ResidentPlayer(pc::Machine& machine, Output output, int rate);
  ~ResidentPlayer() override;
  ResidentPlayer(const ResidentPlayer&) = delete;
  ResidentPlayer& operator=(const ResidentPlayer&) = delete;

  // Allocates the block, hooks interrupt 2Fh, registers the command
  // routines and the clock. False when conventional memory is short.
  bool install();

  // Before each show program: a fresh block for `module` (may be empty:
  // the program then runs without music, ticks still count after command 3).
  // level: the /v: mixing level, 128 = full scale.
  void prepare(const std::vector<uint8_t>& module, int level, std::string& error);
  // After the program: the music stops.
  void finishProgram();
  bool aborted() const;

  uint32_t blockLinear() const { return blockLinear_; }
  void command(int n);

  pc::Time nextEvent(pc::Time now) const override;
  void advanceTo(pc::Time t) override;

 private:
  uint8_t* block();
  void resetBlock();
  void renderTick(pc::Time at);
  void apply(const TickEvents& events, uint32_t tick);
  void checkRequests();
  // advanceTo when a request waits or something is due.
  [[gnu::noinline]] void serve(pc::Time t);
  void fillSilenceTo(pc::Time t);
  void writeAudio(const std::vector<int16_t>& samples);
  void wrote(uint64_t frames);  // counts frames handed to the sink

  // What advanceTo looks at on every poll point, together in one cache line
  // (the effects' drawing evicts it between two poll points).
  bool installed_ = false, aborted_ = false, playing_ = false;
  int lastVolume_ = -1;
  uint8_t* block_ = nullptr;
  pc::Time nextTick_ = 0;  // time of the next module tick to render
  // Between modules: when silence is next due (it moves only when sound is
  // written).
  pc::Time silenceDue_ = 0;

  pc::Machine& pc_;
  int rate_;
  int outChannels_;
  ModuleEngine engine_;
  bool moduleLoaded_ = false;
  bool timerOwned_ = false;
  int lastCommand_ = -1;
  uint16_t segment_ = 0;
  uint32_t blockLinear_ = 0;
  pc::FarPtr previous2F_, entry2F_, entry16_, entry32_;
  // Clock.
  pc::Time clockStart_ = 0;  // time of sample 0 of the sink
  uint32_t renderedTicks_ = 0;
  uint64_t samplesWritten_ = 0;
  // Output level.
  double level_ = 1.0;
  double gain_ = 1.0;  // follows the block's volume byte, a little each tick
  std::vector<int16_t> scratch_;
  std::vector<int16_t> silence_;  // zeros, kept between pieces
};

}  // namespace player
