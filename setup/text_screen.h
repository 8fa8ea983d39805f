// The setup's text screen: colour text memory at B800h (160 bytes a row,
// character then attribute), the stored title screen, the menu box, the
// status and viscosity lines, and smooth scrolling by CRTC start address
// (whole rows) and preset row scan (the scan lines within a row).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace setup {

constexpr uint32_t kTextMemory = 0xB8000;
constexpr int kTextColumns = 80;
constexpr int kRowBytes = 160;
constexpr int kTitleBytes = 4000;
constexpr int kMenuTopRow = 7;  // rows 7-19, columns 24-52
constexpr int kMenuRows = 13;
constexpr int kMenuLeft = 24;
constexpr int kMenuRight = 52;
constexpr int kStatusRow = 22;
constexpr int kViscosityRow = 23;

// The stored 80x25 title screen (character and attribute per cell).
const std::array<uint8_t, kTitleBytes>& titleScreen();

// The scroll positions of the title transitions: t[1] = 400, t[k+1] =
// t[k] - (k-1) div 5 while above 0 (66 positions, 400 down to 10); index 0
// holds t[1].
std::vector<int> buildScrollTable();

struct Key {
  uint8_t character = 0;
  uint8_t scanCode = 0;
};

class TextScreen {
 public:
  explicit TextScreen(pc::Machine& machine) : pc_(machine) {}
  pc::Machine& machine() { return pc_; }

  // Writes characters from (row, column), cut at the end of the row.
  void putText(int row, int column, std::string_view text, uint8_t attribute);
  // Fills from `column` to the end of the row.
  void fillRow(int row, int column, uint8_t character, uint8_t attribute);
  // Characters and attributes 0 in rows first..last.
  void zeroRows(int first, int last);
  void copyTitle(int firstRow);

  // Shows text memory from scroll position p (scan lines from its top);
  // takes one display frame: the start address is written after the
  // retrace, the preset row scan once the next retrace begins.
  void setScroll(int p);
  void scrollIn(const std::vector<int>& table);
  void scrollOut(const std::vector<int>& table);

  void drawItem(std::string_view text, uint8_t attribute, int n);
  void clearMenuBox();
  void drawStatus(std::string_view text);
  void drawViscosity(uint16_t viscosity);

  // BIOS keyboard, int 16h function 00h (waits for a key).
  Key readKey();

  // Told every scroll position as it is set (tests follow the motion).
  std::function<void(int)> scrollObserver;

 private:
  void waitRetrace(bool inRetrace);
  pc::Machine& pc_;
};

}  // namespace setup
