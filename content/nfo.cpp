/*
 * Builds the demo's notes as a list of code page 437 lines and registers them as a loose file.
 * Each section function appends its lines to one shared Page, and all but the first start by
 * padding to a fixed line number, because the setup's viewer shows the file by line ranges. The
 * sections must therefore run in file order, and a passage that outgrows its room throws instead
 * of pushing the next one down. nfoLines checks the width of the finished page, and nfoBytes turns
 * the lines into the file's bytes.
 */
#include "content/nfo.h"

#include <stdexcept>

namespace content {

namespace {

// Width in bytes, which equals columns because code page 437 uses one byte for each character. A
// character typed as UTF-8 in a text would count two or more and print as several wrong ones.
constexpr size_t kWidth = 80;
// Written as hex escapes, so the bytes do not depend on the source file's encoding. Separate
// constants also keep an escape from swallowing hex digits that follow it in the same literal, as
// the A in "\xFAA" would be.
const std::string kTee = "\xC3";     // ├
const std::string kEnd = "\xB4";     // ┤
const std::string kDash = "\xC4";    // ─
const std::string kBullet = "\xFA";  // ·

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A full-width rule: the viewer shows it in cyan.
std::string rule() { return kTee + repeat(kDash, kWidth - 2) + kEnd; }

// A heading: the title letter-spaced in the middle of a rule. The viewer
// shows it in yellow because column 36 falls on a blank of the title.
std::string heading(const std::string& title) {
  // Letter-spacing turns n characters into 2n - 1, and the two blanks on each side make 2n + 3.
  // That has to fit in the 78 columns between the end pieces, so a title may have at most 37
  // characters; with 38 the unsigned subtraction below would wrap around.
  std::string spaced;
  for (size_t i = 0; i < title.size(); ++i) {
    if (i) spaced += ' ';
    spaced += title[i];
  }
  spaced = "  " + spaced + "  ";
  // The spaced title has an odd length and 78 is even, so the halves never match: the division
  // rounds down and the right side gets the extra dash. LUMENFLARE has 10 letters, 23 columns
  // spaced, so 27 dashes go left and 28 right.
  size_t left = (kWidth - 2 - spaced.size()) / 2;
  // The right run is computed from what is left over, so the line stays 80 columns wide whichever
  // left run is tried.
  auto build = [&](size_t l) {
    return kTee + repeat(kDash, l) + spaced + repeat(kDash, kWidth - 2 - l - spaced.size()) + kEnd;
  };
  std::string line = build(left);
  // Index 35 is column 36. Letters and blanks alternate, so when a letter falls there, one more
  // dash on the left moves a blank onto it. FILES first gets 32 dashes, which puts its F at index
  // 35; with 33 the blank before the F lands there.
  if (line[35] != ' ') line = build(left + 1);
  // Reached by titles of one or two letters: they are so narrow that column 36 still holds a dash
  // after the shift.
  if (line[35] != ' ') throw std::logic_error("heading without a blank at column 36: " + title);
  return line;
}

// Body text in cyan (two blanks in front); a remark in dark grey (one).
std::string text(const std::string& s) { return s.empty() ? "" : "  " + s; }
// The number of leading blanks is what tells a remark from body text, so a string passed here
// should not start with a blank of its own. At most 79 characters fit behind the prefix, 78 in
// text().
std::string remark(const std::string& s) { return " " + s; }

// The notes while they grow. The next line added gets the number lines.size() + 1, counted from 1
// as in the viewer's ranges.
struct Page {
  std::vector<std::string> lines;
  // Fills with empty lines up to (not including) line `number` (from 1).
  void padTo(size_t number, const char* what) {
    // Without this check the resize below would cut off the end of a passage that is too long. A
    // passage that ends exactly on line number - 1 is still accepted and gets no padding.
    if (lines.size() + 1 > number) {
      throw std::logic_error(std::string("notes passage too long: ") + what);
    }
    // Leaves number - 1 lines, so the next one added is line `number`. After the 27 lines of the
    // cover, padTo(64) adds 36 empty ones.
    lines.resize(number - 1);
  }
  void add(std::initializer_list<std::string> more) {
    lines.insert(lines.end(), more.begin(), more.end());
  }
};

// The first section needs no padding because the page is still empty. Its 27 lines may grow to 63
// before the next section's padTo throws.
void cover(Page& p) {
  p.add({
      "",
      rule(),
      heading("LUMENFLARE"),
      rule(),
      "",
      text("                     a real-time demo for VGA and tracker music"),
      "",
      text("  320 x 200 pixels in 256 colours, three modules of music, a text-mode"),
      text("  setup, a launcher and a resident player: DOS-era programs, running on a"),
      text("  small virtual PC of their own, in a window or headless."),
      "",
      remark("This file is shown in part by the setup: choose \"Notes of interest\" in"),
      remark("its main menu. Read it whole in any text viewer that knows code page 437."),
      "",
      rule(),
      heading("CONTENTS"),
      rule(),
      "",
      text("  1  What this is"),
      text("  2  Running the demo"),
      text("  3  Keys"),
      text("  4  The sound settings"),
      text("  5  Files"),
      text("  6  What it stands on"),
      "",
      remark("Sections 1 to 3 come first in the setup's viewer, then section 4, and"),
      remark("last section 6. The rest is for readers of the whole file."),
  });
}

void aboutRunningKeys(Page& p) {
  // The name passed is that of the passage before, since that is the one that ran too long when
  // this throws.
  p.padTo(64, "cover");
  p.add({
      rule(),
      heading("WHAT THIS IS"),
      rule(),
      "",
      text("Lumenflare is a demo: a fixed sequence of animated effects kept in step"),
      text("with music, the way the PC demo scene made them in the nineties. It runs"),
      text("in three parts while a resident player plays the modules:"),
      "",
      text("  " + kBullet + " the intro: title pictures under water ripples, a spinning zoom"),
      text("    and a warping logo;"),
      text("  " + kBullet + " the main part: twelve effect slots - a screen melt, dots, a"),
      text("    shattering picture, a voxel landscape flight, a translucent cube,"),
      text("    checkerboards, a chrome plasma, rubber figures, a planet, a rippling"),
      text("    wave band and a real-time morph of portraits;"),
      text("  " + kBullet + " the credits: a viscous liquid with words pressed into it, under"),
      text("    a terminal that types the names."),
      "",
      text("Every picture, palette, table and module is made by the build itself"),
      text("from fixed seeds, so every build shows the same show, frame for frame."),
      "",
      remark("The programs are the DOS programs of the show, written in C++. They talk"),
      remark("to a virtual PC - memory, VGA, timer, keyboard, BIOS and DOS - exactly"),
      remark("as much as a real one would have answered them."),
      "",
      rule(),
      heading("RUNNING THE DEMO"),
      rule(),
      "",
      text("From the source folder:"),
      "",
      text("    make run      builds everything and starts the show in a window;"),
      text("                  without a display it records the show to out/"),
      text("    make test     builds everything and runs the tests"),
      "",
      text("The show itself is build/lumenf. Starting it without arguments shows"),
      text("this setup first. Some of its options:"),
      "",
      text("    lumenf -- x              skip the setup once it has been configured"),
      text("    lumenf -- /?             the setup's help text"),
      text("    lumenf --autoplay        write a default configuration when there is"),
      text("                             none, then play without questions"),
      text("    lumenf --headless        no window: deterministic, for recordings"),
      text("    lumenf --record DIR      write the frame log and the sound to DIR"),
      text("    lumenf --video FILE      encode the show into FILE with ffmpeg"),
      text("    lumenf --help            every option"),
      "",
      text("The setup keeps its choices in C:\\LUMENF.CFG and writes the player's"),
      text("options to C:\\LUMENF.MXO. Drive C: is a folder of your own"),
      text("(~/.local/share/lumenflare/c unless --drive-c says otherwise); delete"),
      text("LUMENF.CFG there to meet the first-time setup again."),
      "",
      text("\"Run the demo\" plays the show once. \"Run the demo endlessly\" starts"),
      text("it over after each end until you press Esc."),
      "",
      rule(),
      heading("KEYS"),
      rule(),
      "",
      text("In the setup:"),
      "",
      text("    Up, Down                 move through the menu"),
      text("    PgUp, PgDn               five items at a time"),
      text("    Home, End                first and last item"),
      text("    Enter or Space           choose"),
      text("    Esc                      back; in the main menu: leave to DOS"),
      text("    keypad digits            the same, with NumLock on"),
      "",
      text("In these notes:"),
      "",
      text("    Up, Down                 scroll, faster the longer you hold"),
      text("    PgUp, PgDn               push harder"),
      text("    Enter or Esc             back to the menu"),
      "",
      text("During the show:"),
      "",
      text("    Space                    skip the running effect"),
      text("    Esc                      end the show"),
      "",
      text("In the window:"),
      "",
      text("    Alt+Enter                full screen on and off"),
      text("    F12                      a screenshot (PNG)"),
      text("    closing the window       ends the run cleanly"),
      "",
      remark("Credits/end part, at the bottom of the menu screen, sets how thick the"),
      remark("liquid of the credits flows: puree, soppa, water or super-fluid Helium."),
  });
}

void files(Page& p) {
  p.padTo(151, "running and keys");
  p.add({
      "",
      rule(),
      heading("FILES"),
      rule(),
      "",
      text("lumenf.exe      the launcher; the show's data archive follows its"),
      text("                program image: pictures, palettes, maps, the modules"),
      text("LUMENF.NFO      these notes"),
      text("C:\\LUMENF.CFG   the chosen sound settings, 11 bytes"),
      text("C:\\LUMENF.MXO   the music player's options, written on every start"),
      "",
      text("build/lumenf archive list build/game/lumenf.exe lists the archive."),
      "",
  });
}

void soundSettings(Page& p) {
  p.padTo(169, "files");
  p.add({
      rule(),
      heading("THE SOUND SETTINGS"),
      rule(),
      "",
      text("The first time, the setup looks at the environment: BLASTER (left by"),
      text("SoundBlaster installers, like A220 I5 D1) and ULTRASND (Gravis"),
      text("Ultrasound, like 240,1,1,11,5). Pass them with --env, or set them in the"),
      text("shell that starts lumenf. Without either it asks:"),
      "",
      text("    Stereo SoundBlaster 16 ASP       stereo, up to 44000 Hz"),
      text("    Mono SoundBlaster 16 ASP         mono"),
      text("    Stereo / Mono SoundBlaster Pro   stereo or mono"),
      text("    Plain SoundBlaster               mono"),
      text("    Gravis Ultrasound                port and IRQ only"),
      text("    PAS (SB emulation, sorry)        as a mono SoundBlaster"),
      text("    No Sound                         silence; the show keeps its timing"),
      "",
      text("Then the sampling rate, port, IRQ and DMA channel, each in its own menu."),
      text("Choose \"Accept previous selection\" or press Esc to keep a value."),
      "",
      text("On this virtual PC the sound goes to your sound card through the host"),
      text("whatever the port, IRQ and DMA say: they only have to look right. The"),
      text("device decides stereo or mono, the rate the sampling rate of the mix."),
      text("No Sound plays nothing but keeps the music's marks, so every effect"),
      text("still ends on its beat."),
      "",
      text("The sampling rate menu names the processor each rate wanted in 1995:"),
      "",
      text("     8000 Hz    a 386"),
      text("    22000 Hz    a 486 at 33 MHz"),
      text("    44000 Hz    a 486 at 66 MHz or faster - any machine of today"),
      "",
      remark("In silent mode the port and IRQ name a serial port, COM1 to COM4. A"),
      remark("mouse driver on the same port used to fight the player for it: the"),
      remark("setup warns when it finds one (lumenf --mouse installs one)."),
      "",
      remark("A configuration stored in C:\\LUMENF.CFG is used as it stands: run the"),
      remark("setup again, without arguments, to change it."),
  });
}

// Lies between the second and third shown ranges. Its 21 lines end on 228, and padding fills the
// rest up to 244, so this section has the most room to grow after the cover.
void behindTheScenes(Page& p) {
  p.padTo(208, "sound settings");
  p.add({
      "",
      rule(),
      heading("BEHIND THE SCENES"),
      rule(),
      "",
      text("The virtual PC is not an emulator of x86 code. The programs are native"),
      text("code that call the machine where a DOS program would have touched a"),
      text("port, an interrupt or video memory. One thread runs them all; timer and"),
      text("keyboard interrupts arrive at well-defined points, so a headless run is"),
      text("the same on every machine, frame for frame and sample for sample."),
      "",
      text("The VGA model scans out line by line at 70 Hz: palette changes, page"),
      text("flips and split screens show where the beam was when they happened. The"),
      text("text-mode screens of the setup scroll by the CRTC's start address and"),
      text("preset row scan, one step a frame, as they did on the real card."),
      "",
      text("Recordings: --record DIR writes DIR/frames.tsv with one line a frame"),
      text("(number, time, program, picture and palette hashes) and DIR/audio.wav;"),
      text("--png every:70 adds a picture a second; --trace FILE logs every program"),
      text("start and exit, the music's marks and the effect slots."),
      "",
  });
}

// Fills the third range exactly: 16 lines from 245 to 260. No padTo follows to check its length,
// so a line added or removed here moves the end of the file away from the range named in nfo.h.
void standsOn(Page& p) {
  p.padTo(245, "behind the scenes");
  p.add({
      rule(),
      heading("WHAT IT STANDS ON"),
      rule(),
      "",
      text("SDL2                 the window, the keyboard and the sound device"),
      text("libxmp               plays the three ProTracker modules"),
      text("libpng               screenshots and recorded frames"),
      text("FreeType             renders the titles of the pictures"),
      text("DejaVu fonts         the typefaces of those titles"),
      text("Uni2-VGA16           the 8x16 text font, from Debian's console-setup,"),
      text("                     with GNU Unifont for the missing PC symbols"),
      "",
      text("Written in C++20, built with CMake and Ninja, tested with GoogleTest."),
      "",
      remark("All from Debian's packages; everything else is made here. Thanks to"),
      remark("their authors. Now go and run the demo."),
  });
}

}  // namespace

// The calls follow the rising line numbers in the padTo calls; swapping two of them would make the
// page longer than the next target and throw.
std::vector<std::string> nfoLines() {
  Page page;
  cover(page);
  aboutRunningKeys(page);
  files(page);
  soundSettings(page);
  behindTheScenes(page);
  standsOn(page);
  for (const std::string& line : page.lines) {
    // Checked on finished lines, so prefixes and headings count too. Rules and headings are
    // exactly 80 wide and pass.
    if (line.size() > kWidth) throw std::logic_error("notes line over 80 columns: " + line);
  }
  return page.lines;
}

// Builds the page anew on each call, so the exceptions for length and width come through here and
// stop the registration.
Bytes nfoBytes() {
  Bytes bytes;
  for (const std::string& line : nfoLines()) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    // Ends each line the DOS way, the last one included; an empty line becomes just these two
    // bytes.
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  return bytes;
}

void addNfo(Registry& registry) { registry.addLooseFile("LUMENF.NFO", nfoBytes()); }

}  // namespace content
