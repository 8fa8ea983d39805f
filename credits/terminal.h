// The credits text terminal: 3 lines of 17 large dotted characters in the
// sky, typed from a byte stream in step with the player's ticks. Every dot
// goes into the background picture and, where the liquid does not cover it,
// onto the screen, so the liquid gives the letters back when it sinks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "credits/liquid.h"
#include "formats/credits_text_format.h"
#include "pc/machine.h"

namespace credits {

constexpr int kTermColumns = formats::kTerminalColumns;
constexpr int kTermRows = formats::kTerminalRows;
constexpr int kGlyphColour = 201;

struct Terminal {
  std::array<uint8_t, kTermColumns * kTermRows> text{};
  std::array<uint8_t, kTermColumns * kTermRows> glint{};
  int column = 0, row = 0;
  bool cursorVisible = false;
  bool highlight = false;
  const uint8_t* font = nullptr;  // formats::kTerminalFontBytes
  const uint8_t* stream = nullptr;
  size_t streamSize = 0;
  size_t position = 0;
  uint32_t charTime = 0;
  uint32_t glintTime = 0;
};

// What the terminal draws on: the screen and the liquid's background
// picture and column tops.
struct TerminalScreen {
  pc::Machine& machine;
  Liquid& liquid;
  Terminal& term;
};

void drawGlyph(TerminalScreen& s, int x, int y, uint8_t g, int colour);
void drawCell(TerminalScreen& s, int x, int y, int colour);
void resetTerminal(TerminalScreen& s);
void startTyping(TerminalScreen& s, uint32_t tick);
void typeStep(TerminalScreen& s, uint32_t tick);

// The pieces typeStep is made of (also used by the tests).
void typeCharacter(TerminalScreen& s, uint8_t b);
void runCommand(TerminalScreen& s, uint8_t command);
void highlightStep(TerminalScreen& s);

}  // namespace credits
