// The state of one run of the setup program, created by its main.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "setup/config.h"
#include "setup/menu.h"
#include "setup/sound_env.h"
#include "setup/text_screen.h"

namespace setup {

struct SetupState {
  explicit SetupState(pc::Machine& machine) : machine(machine), screen(machine) {}
  pc::Machine& machine;
  TextScreen screen;
  std::vector<int> scrollTable;
  Menu menu;
  SetupConfig config;
  SoundEnvironment environment;
  bool configFound = false;
  bool endless = false;
  uint16_t lastChoice = 0;
  // Notes viewer.
  std::vector<std::string> notesLines;
  int notesPos = 800;
  uint8_t lastScan = 0;  // written by the viewer's keyboard handler
};

// Runs the menu on the screen: draws the items, reads keys until one is
// chosen; returns its value, or kNoChoice for Esc.
uint16_t runMenu(SetupState& state, uint16_t initialValue);

}  // namespace setup
