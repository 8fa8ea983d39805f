/*
 * Takes the setup from its banner to its exit code. run() fills s.config from the stored record or
 * from detection, tests the drive, shows the menus unless they may be skipped, and writes the
 * options file last. The helpers share one SetupState: the menus change s.config in place and
 * mainMenu leaves its verdict in s.endless. An exit through leave() goes straight to DOS, so
 * neither the configuration nor the options are written after it.
 */
#include "setup/setup.h"

#include <cctype>
#include <string>

#include "pc/dos/dos.h"
#include "setup/devices.h"
#include "setup/machine_checks.h"
#include "setup/module_offsets.h"
#include "setup/notes_viewer.h"
#include "setup/setup_files.h"
#include "setup/setup_state.h"
#include "setup/sound_menus.h"

namespace setup {

namespace {

constexpr const char* kEol = "\r\n";

void print(SetupState& s, const std::string& text) { s.machine.dos().writeStdout(text); }
void printLine(SetupState& s, const std::string& text) { print(s, text + kEol); }

[[noreturn]] void leave(SetupState& s, uint8_t code) { s.machine.dos().exit(code); }

void setTextMode(SetupState& s) {
  pc::Regs regs;
  // AH = 00h sets the video mode and AL = 03h is 80x25 colour text; the BIOS clears the screen as
  // it does so.
  regs.setAx(0x0003);
  s.machine.interrupt(0x10, regs);
}

// One matching character anywhere is enough, so "nohelp" and "abc dEfgh" ask for help as "/?"
// does.
bool asksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    for (char c : arg) {
      // toupper takes only unsigned char values or EOF; the cast keeps characters above 7Fh from
      // arriving negative.
      if (c == '?' || std::toupper(uint8_t(c)) == 'H') return true;
    }
  }
  return false;
}

void printHelp(SetupState& s) {
  // Every piece starts on a fresh line; each paragraph ends with one more.
  const char* const paragraphs[][3] = {
      {"     This demo detects the soundcard settings via the environment variables",
       "BLASTER and ULTRASND. If that fails, it will ask you.", nullptr},
      {"    After first running this demo, a file called C:\\LUMENF.CFG will contain",
       "the default sound settings chosen.", nullptr},
      {"    If you execute the demo with something else at the command line, and you",
       "had already configured it before, there will be no setup (in case you want",
       "the demo to run without needing to press a key)."},
  };
  for (const auto& pieces : paragraphs) {
    std::string text;
    for (const char* piece : pieces) {
      if (piece) text += std::string(kEol) + piece;
    }
    printLine(s, text);
  }
}

// The dialogue of a failed machine check: goes on only after "y" or "Y".
void confirmOrLeave(SetupState& s, const char* problem, const char* farewell) {
  // The carriage return and the blanks wipe the first 46 columns of the current line before the
  // problem is printed.
  printLine(s, "\r" + std::string(46, ' '));
  printLine(s, problem);
  print(s, " Continue anyway? (y/N) ");
  const Key key = s.screen.readKey();
  if (std::toupper(key.character) == 'Y') return;
  print(s, kEol);
  printLine(s, farewell);
  leave(s, 1);
}

// Returns only when the demo is to be played. A settings item comes back to the loop, which
// redraws the status from the changed configuration and reopens the menu on lastChoice.
void mainMenu(SetupState& s) {
  static const struct {
    const char* text;
    uint16_t value;
  } kItems[] = {
      {"        Run the demo", 0},       {"   Run the demo endlessly", 7},
      {"  Change credits viscosity", 8}, {"    Select sound device", 1},
      {"    Choose sampling rate", 2},   {"      Set port number", 3},
      {"          Set IRQ", 4},          {"      Set DMA channel", 5},
      {"     Notes of interest", 6},     {"        Exit to DOS", kNoChoice},
  };
  for (;;) {
    s.screen.drawStatus(statusText(s.config));
    clearMenu(s.menu);
    // optionsText writes no rate or DMA line for these two devices, so items 2 and 5 are disabled.
    // Worked out on each pass because deviceMenu may have changed the device.
    const bool noRateOrDma = s.config.device == kDeviceGus || s.config.device == kDeviceNoSound;
    for (const auto& item : kItems) {
      const bool enabled = !(noRateOrDma && (item.value == 2 || item.value == 5));
      addItem(s.menu, {item.text, item.value}, enabled);
    }
    s.screen.drawViscosity(s.config.viscosity);
    s.lastChoice = runMenu(s, s.lastChoice);
    switch (s.lastChoice) {
      case 0:
        s.endless = false;
        return;
      case 7:
        s.endless = true;
        return;
      case 8:
        // Cycles through 0 to 3: from 2 it goes to 3, then 4 becomes 0. A larger stored value,
        // such as 7, also falls back to 0 at the first step.
        s.config.viscosity = uint16_t(s.config.viscosity + 1);
        if (s.config.viscosity >= 4) s.config.viscosity = 0;
        break;
      case 1:
        deviceMenu(s);
        break;
      case 2:
        rateMenu(s);
        break;
      case 3:
        portMenu(s);
        break;
      case 4:
        irqMenu(s);
        break;
      case 5:
        dmaMenu(s);
        break;
      case 6:
        showNotes(s);
        break;
      default:  // Esc or "Exit to DOS": nothing is written
        setTextMode(s);
        leave(s, 1);
    }
  }
}

SoundEnvironment readEnvironment(pc::Dos& dos) {
  return {dos.getenv("ULTRASND").value_or(""), dos.getenv("BLASTER").value_or("")};
}

int run(SetupState& s, const std::vector<std::string>& args) {
  pc::Dos& dos = s.machine.dos();
  s.scrollTable = buildScrollTable();
  clearMenu(s.menu);
  loadNotes(s);

  printLine(s, "   Use LUMENF /? to see the help text.");
  printLine(s, "");
  if (asksForHelp(args)) {
    printHelp(s);
    return 1;
  }

  s.environment = readEnvironment(dos);
  std::string fault;
  // configFound stays true for a record with a fault, so an argument still skips the menus and
  // plays with what detection finds.
  s.configFound = readConfig(dos, s.config, fault);
  if (!s.configFound || !fault.empty()) {
    // A stored record the player would refuse keeps only its viscosity: the
    // device is chosen again as on the first run (or none when skipping).
    if (!fault.empty()) {
      printLine(
          s, std::string(kConfigFile) + ": " + fault + "; the stored sound settings are not used.");
    } else {
      s.config = freshConfig();
    }
    print(s, detectSound(s.environment, s.config));
  }

  // Comes before the menus, so that nobody goes through the settings only to be turned away for
  // lack of space.
  if (!diskTest(dos)) {
    printLine(s, "");
    printLine(s, "I need 16 Kb of free disk space in the C: drive to run the demo.");
    printLine(s, "Reboot during the demo if you feel curious why, but give me that space.");
    return 1;
  }

  // With a stored record, an argument such as "x" passes over the machine checks, the menus and
  // writeConfig, and goes straight to the options.
  if (args.empty() || !s.configFound) {
    if (!hasVga(s.machine)) {
      confirmOrLeave(s, "I think you don't have the required VGA card.",
                     "Go buy a cool ET-4000 or something like that.");
    }
    if (!has386(s.machine)) {
      confirmOrLeave(s, "I can't find a 386SX or higher in your machine. I need one.",
                     "Have a sad DOS (without a 386 it sure will be).");
    }
    setTextMode(s);
    setTextMode(s);
    s.machine.fillBlock(kTextMemory, 0, 16000);
    s.screen.scrollIn(s.scrollTable);
    // A record read from a file may hold any device code: one the menus do
    // not know is treated as none chosen yet.
    if (!isKnownDevice(s.config.device)) firstSelection(s);
    mainMenu(s);
    s.screen.scrollOut(s.scrollTable);
    setTextMode(s);

    writeConfig(dos, s.config);  // an unwritable configuration is skipped silently
    // Stands inside the menu branch so that a run without menus never waits for a key here.
    if (s.config.device == kDeviceNoSound && mouseDriverPresent(s.machine)) {
      printLine(s, "You have selected silent mode, but your mouse driver may cause conflicts.");
      printLine(s, "If you experience any problems, try changing the COM port and IRQ.");
      print(s, " Press any key to continue");
      s.screen.readKey();
      printLine(s, "\r" + std::string(46, ' '));
    }
  }

  // Needed on both paths, since diskTest has deleted the options file even when no setting
  // changed.
  writeOptions(dos, s.config, readModuleOffsets(dos));
  return s.endless ? 2 : 0;
}

}  // namespace

int main(pc::Program& program) {
  SetupState state(program.machine);
  return run(state, program.args());
}

}  // namespace setup
