#include "credits/credits.h"

#include <cstdlib>

#include "credits/script.h"
#include "credits/stored_data.h"

namespace credits {
namespace {

constexpr uint32_t kScreen = 0xA0000;

void crtc(pc::Machine& machine, uint8_t index, uint8_t value) {
  machine.outb(0x3D4, index);
  machine.outb(0x3D5, value);
}

void sequencer(pc::Machine& machine, uint8_t index, uint8_t value) {
  machine.outb(0x3C4, index);
  machine.outb(0x3C5, value);
}

// Back to chained mode 13h from the unchained pages, without a mode set
// (the picture in video memory stays as it is).
void chainedMode(pc::Machine& machine) {
  crtc(machine, 0x0C, 0);
  crtc(machine, 0x0D, 0);
  machine.outb(0x3CE, 0x08);
  machine.outb(0x3CF, 0xFF);
  sequencer(machine, 0x02, 0x0F);
  sequencer(machine, 0x04, 0x0E);
  crtc(machine, 0x14, 0x40);
  crtc(machine, 0x17, 0xA3);
}

// A key from the BIOS, or -1 when none waits.
int biosKey(pc::Machine& machine) {
  pc::Regs r;
  r.setAh(0x01);
  machine.interrupt(0x16, r);
  if (r.zero) return -1;
  r = {};
  r.setAh(0x00);
  machine.interrupt(0x16, r);
  return r.al();
}

Palette flatPalette(uint8_t r, uint8_t g, uint8_t b) {
  Palette p;
  for (size_t i = 0; i < 256; ++i) {
    p[i * 3] = r;
    p[i * 3 + 1] = g;
    p[i * 3 + 2] = b;
  }
  return p;
}

// A pass costs the time a 386 needs for it (a paced host sleeps off what it
// does faster).
void passTime(pc::Machine& machine) { machine.spend(kPassTime); }

}  // namespace

Pacing pacingFor(const std::string& argument) {
  // Leading decimal digits, as a C runtime's atoi reads them.
  long value = 0;
  size_t i = 0;
  bool negative = false;
  if (i < argument.size() && (argument[i] == '-' || argument[i] == '+'))
    negative = argument[i++] == '-';
  for (; i < argument.size() && argument[i] >= '0' && argument[i] <= '9'; ++i)
    value = std::min(value * 10 + (argument[i] - '0'), 100000L);
  if (negative) value = -value;
  switch (value) {
    case 0:
      return {4, 1};
    case 1:
      return {1, 1};
    case 2:
      return {1, 2};
    case 3:
      return {1, 4};
    default:
      return {1, 2};
  }
}

bool startUp(Credits& c, const std::string& argument) {
  pc::Machine& machine = c.machine;
  c.pacing = argument.empty() ? Pacing{1, 2} : pacingFor(argument);
  // The main part hands over mode 13h; started from another mode (a text
  // prompt), the credits set it first, or the picture would never show.
  pc::Regs r;
  r.setAh(0x0F);
  machine.interrupt(0x10, r);
  if ((r.al() & 0x7F) != 0x13) {
    r = {};
    r.setAx(0x0013);
    machine.interrupt(0x10, r);
  }
  Palette inherited;
  readDac(machine, inherited.data(), 0, 256);
  fadeToColour(machine, inherited, 63, 63, 63, 63);
  chainedMode(machine);
  fadeToColour(machine, flatPalette(63, 63, 63), 16, 16, 0, 63);
  resetLiquid(c.liquid);
  c.liquid.wordBitmaps = storedWordBitmaps();
  c.liquid.wordCount = storedWordCount();
  c.terminal.font = storedFont();
  c.terminal.stream = storedText();
  c.terminal.streamSize = storedTextSize();
  c.ending = c.aborted = false;
  c.frame = 1;
  c.liquid.parity = 1;
  return c.player.findPlayer();
}

void startShow(Credits& c) {
  pc::Machine& machine = c.machine;
  c.working = workingPalette(storedPalette());
  fillBackground(c.liquid);
  machine.writeBlock(kScreen, c.liquid.background.data(), uint32_t(c.liquid.background.size()));
  renderLiquid(machine, c.liquid);
  c.player.playerCommand(0);
  c.player.playerCommand(3);
  while (biosKey(machine) >= 0) {
  }
  fadeFromColour(machine, c.working, 63, 63, 0, 63);
  c.volume = c.player.musicVolume() & 0xF0;
  c.fadeLevel = 32;
  c.entry = 0;
  c.phase = 0;
  c.shift = kScript[0].shift;
  c.tick = c.player.playerTicks();
  kPhaseTable[0].enter(c);
  c.lastTick = -1;
  c.inWindow = 0;
}

bool runPass(Credits& c) {
  passTime(c.machine);
  ++c.passes;
  uint32_t t = c.player.playerTicks();
  c.tick = t;
  // At most `count` liquid steps in a window of `window` + 1 ticks.
  if (int64_t(c.lastTick) + c.pacing.window >= int64_t(int32_t(t))) {
    ++c.inWindow;
  } else {
    c.inWindow = 0;
    c.lastTick = int32_t(t);
  }
  if (c.inWindow < c.pacing.count) {
    liquidStep(c.liquid, c.shift);
    c.liquid.parity = 1 - c.liquid.parity;
    kScript[c.entry].routine(c);
  }
  if (c.entry < kScriptEntries - 1 && int32_t(kScript[c.entry].until) < int32_t(t)) {
    ++c.entry;
    c.shift = kScript[c.entry].shift;
  }
  renderLiquid(c.machine, c.liquid);
  kPhaseTable[c.phase].frame(c);
  if (c.phase < kPhases - 1 && kPhaseTable[c.phase].end < t) {
    kPhaseTable[c.phase].leave(c);
    ++c.phase;
    kPhaseTable[c.phase].enter(c);
  }
  ++c.frame;
  if (c.frame % 16 == 0) {
    int key = biosKey(c.machine);
    if (key == 0x20) c.ending = true;
    if (key == 0x1B) c.ending = c.aborted = true;
  }
  if (c.ending) {
    exitFadeStep(c.machine, c.working, c.fadeLevel);
    --c.fadeLevel;
    if (c.volume != 0) c.volume = uint8_t(c.volume - 16);
    c.player.setMusicVolume(c.volume);
  }
  return c.fadeLevel != 0;
}

void shutDown(Credits& c) {
  if (c.aborted) c.player.signalAbort();
  pc::Regs r;
  r.setAx(0x0003);
  c.machine.interrupt(0x10, r);
}

int main(pc::Program& program) {
  Credits c(program.machine);
  std::vector<std::string> args = program.args();
  if (!startUp(c, args.empty() ? std::string() : args[0])) return 1;
  startShow(c);
  while (runPass(c)) {
  }
  shutDown(c);
  return 0;
}

}  // namespace credits
