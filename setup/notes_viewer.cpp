#include "setup/notes_viewer.h"

#include <algorithm>

#include "pc/dos/dos.h"
#include "setup/notes_text.h"

namespace setup {

namespace {

constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPageUp = 0x49;
constexpr uint8_t kScanPageDown = 0x51;

void setTypematic(pc::Machine& pc, uint8_t delay, uint8_t rate) {
  pc::Regs regs;
  regs.setAx(0x0305);
  regs.setBh(delay);
  regs.setBl(rate);
  pc.interrupt(0x16, regs);
}

void slideDown(SetupState& s, int target) {
  int v = 0, p = 0;
  do {
    ++v;
    p += v / 7;
    s.screen.setScroll(p);
  } while (p < 400);
  do {
    p += v / 7;
    s.screen.setScroll(p);
  } while (p < target - 400);
  do {
    --v;
    p += v / 7;
    s.screen.setScroll(p);
  } while (p < target && v != 0);
  s.screen.setScroll(target);
}

void slideUp(SetupState& s, int from) {
  int v = 0, p = from;
  while (p > from - 400) {
    --v;
    p += v / 7;
    s.screen.setScroll(p);
  }
  while (p > 400) {
    p += v / 7;
    s.screen.setScroll(p);
  }
  while (p > 0 && v != 0) {
    ++v;
    p += v / 7;
    s.screen.setScroll(p);
  }
  s.screen.setScroll(0);
}

void scrollLoop(SetupState& s) {
  int v = 0, hold = 0;
  uint8_t key = 0;
  const int maxPos = notesMaxPos(int(s.notesLines.size()));
  for (;;) {
    if (hold > 0 || s.lastScan != 0) {
      if (s.lastScan != 0) {
        key = s.lastScan;
        s.lastScan = 0;
        hold = 3;
      }
      switch (key) {
        case kScanUp:
          if (v > -48) --v;
          break;
        case kScanDown:
          if (v < 48) ++v;
          break;
        case kScanPageDown:
          v += 3;
          break;
        case kScanPageUp:
          v -= 3;
          break;
        default:
          break;
      }
      --hold;
    } else if (v > 0) {
      v -= 5;
    } else if (v < 0) {
      v += 5;
    }
    s.notesPos = std::clamp(s.notesPos + v / 8, 800, maxPos);
    s.screen.setScroll(s.notesPos);
    if (key == kScanEnter || key == kScanEsc) break;
  }
}

}  // namespace

int notesMaxPos(int notesCount) { return std::max(800, (notesCount + 25) * 16); }

void loadNotes(SetupState& s) {
  s.notesLines = notesHeaderLines();
  s.notesPos = 800;
  pc::Dos& dos = s.pc.dos();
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
  pc::Machine& pc = s.pc;
  setTypematic(pc, 0, 0);
  const pc::FarPtr saved = pc.getVector(9);
  // The handler only notes the last key: a release clears it. The BIOS
  // never sees these keys, so nothing piles up in its buffer meanwhile.
  const pc::FarPtr handler = pc.registerEntry(
      [&s, &pc](pc::Regs&) {
        const uint8_t scan = pc.inb(0x60);
        s.lastScan = (scan & 0x80) ? 0 : scan;
        const uint8_t control = pc.inb(0x61);
        pc.outb(0x61, control | 0x80);
        pc.outb(0x61, control);
        pc.outb(0x20, 0x20);
      },
      "notes viewer keyboard");
  pc.setVector(9, handler);
  s.lastScan = 0;
  // Whatever happens in between (a host quit unwinds through here), the
  // BIOS gets its keyboard back.
  {
    struct Restore {
      pc::Machine& pc;
      pc::FarPtr saved, handler;
      ~Restore() {
        pc.setVector(9, saved);
        pc.unregisterEntry(handler);
      }
    } restore{pc, saved, handler};
    s.screen.zeroRows(25, 49);
    for (int k = 1; k <= int(s.notesLines.size()); ++k) drawNotesLine(s, k);
    slideDown(s, s.notesPos);
    scrollLoop(s);
    slideUp(s, s.notesPos);
  }
  setTypematic(pc, 1, 0x0C);
}

}  // namespace setup
