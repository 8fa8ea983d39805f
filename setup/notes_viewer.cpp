/*
 * Shows the notes text below the menu screen and lets the user scroll through it. Loading fills
 * the lines and the start position once; each visit then draws them, slides down, scrolls and
 * slides back. The interrupt handler and the scroll loop share `lastScan`, and `notesPos` survives
 * a visit, so the next one returns to the same place.
 */
#include "setup/notes_viewer.h"

#include <algorithm>

#include "pc/dos/dos.h"
#include "setup/notes_motion.h"
#include "setup/notes_text.h"

namespace setup {

namespace {

// BIOS function 0305h: BH is the delay before repeating, BL the rate, where 0 is fastest.
void setTypematic(pc::Machine& machine, uint8_t delay, uint8_t rate) {
  pc::Regs regs;
  regs.setAx(0x0305);
  regs.setBh(delay);
  regs.setBl(rate);
  machine.interrupt(0x16, regs);
}

void scrollAlong(SetupState& s, const std::vector<int>& path) {
  for (int p : path) s.screen.setScroll(p);
}

void scrollLoop(SetupState& s) {
  // Motion starts fresh, but `lastScan` is kept, so an Esc still held after the slide acts at
  // once.
  NotesScroll scroll;
  const int maxPos = notesMaxPos(int(s.notesLines.size()));
  bool done = false;
  while (!done) {
    done = notesScrollFrame(scroll, s.lastScan, s.notesPos, maxPos);
    s.screen.setScroll(s.notesPos);
  }
}

}  // namespace

void loadNotes(SetupState& s) {
  // Set first, so a failed open leaves a valid text.
  s.notesLines = notesHeaderLines();
  s.notesPos = 800;
  pc::Dos& dos = s.machine.dos();
  const int handle = dos.open("LUMENF.NFO", "rt");
  if (handle < 0) return;
  NotesReader reader;
  uint8_t buffer[4096];
  while (!reader.done()) {
    const int32_t got = dos.read(handle, buffer, sizeof buffer);
    if (got <= 0) break;
    reader.feed(buffer, size_t(got));
  }
  dos.close(handle);
  s.notesLines = reader.finish();
}

void drawNotesLine(SetupState& s, int k) {
  const std::string& line = s.notesLines[size_t(k - 1)];
  const uint8_t attribute = notesLineAttribute(line);
  const int row = 49 + k;
  s.screen.putText(row, 0, line, attribute);
  s.screen.fillRow(row, int(std::min(line.size(), kNotesLineWidth)), ' ', attribute);
}

void showNotes(SetupState& s) {
  pc::Machine& machine = s.machine;
  setTypematic(machine, 0, 0);
  const pc::FarPtr saved = machine.getVector(9);
  // The handler only notes the last key: a release clears it. The BIOS
  // never sees these keys, so nothing piles up in its buffer meanwhile.
  const pc::FarPtr handler = machine.registerEntry(
      [&s, &machine](pc::Regs&) {
        const uint8_t scan = machine.inb(0x60);
        s.lastScan = (scan & 0x80) ? 0 : scan;
        const uint8_t control = machine.inb(0x61);
        // Pulsing bit 7 acknowledges the key to the keyboard hardware.
        machine.outb(0x61, control | 0x80);
        machine.outb(0x61, control);
        // End of interrupt; without it the controller would hold back further keys.
        machine.outb(0x20, 0x20);
      },
      "notes viewer keyboard");
  machine.setVector(9, handler);
  s.lastScan = 0;
  // Whatever happens in between (a host quit unwinds through here), the
  // BIOS gets its keyboard back.
  {
    struct Restore {
      pc::Machine& machine;
      pc::FarPtr saved, handler;
      ~Restore() {
        // The vector goes back before the entry it pointed to is removed.
        machine.setVector(9, saved);
        machine.unregisterEntry(handler);
      }
    } restore{machine, saved, handler};
    s.screen.zeroRows(25, 49);
    for (int k = 1; k <= int(s.notesLines.size()); ++k) drawNotesLine(s, k);
    scrollAlong(s, slideDownPath(s.notesPos));
    scrollLoop(s);
    scrollAlong(s, slideUpPath(s.notesPos));
  }
  // Half a second of delay, then about ten repeats a second.
  setTypematic(machine, 1, 0x0C);
}

}  // namespace setup
