/*
 * Small DOS programs that each try one side of the virtual PC, such as picture, sound, retrace,
 * keys, nested starts, environment or files. Each gets its arguments and the machine through
 * pc::Program, and its return value becomes the exit code. Those with something to report print a
 * line to DOS standard output. The test picture comes from two functions outside the unnamed
 * namespace, so its colours and pixels can be computed without running the program.
 */
#include "app/test_programs.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace app {
namespace {

void print(pc::Program& p, const std::string& line) { p.machine.dos().writeStdout(line + "\r\n"); }

// Base 0 lets strtol read "0x10" as 16 and "010" as octal 8. An argument that is absent, empty or
// followed by other text gives the fallback.
int argOr(pc::Program& p, size_t i, int fallback) {
  std::vector<std::string> args = p.args();
  if (i >= args.size()) return fallback;
  char* end = nullptr;
  long v = std::strtol(args[i].c_str(), &end, 0);
  return (*end || end == args[i].c_str()) ? fallback : int(v);
}

// Waits until `frames` more display frames have been shown. Counting the
// frames handed to the host, not the short retrace pulse of 3DAh, keeps the
// count exact in the realtime clock too, where a sleep may outlast the pulse.
void waitFrames(pc::Machine& m, int frames) {
  // A negative count is taken as 0; converted to unsigned it would wrap and the wait would
  // practically never end.
  const uint64_t until = m.frameNumber() + uint64_t(frames < 0 ? 0 : frames);
  while (m.frameNumber() < until) m.idle();
}

// BIOS keyboard service 0 blocks until a key is there and returns its scan code in AH and its
// character in AL.
uint16_t waitKey(pc::Machine& m) {
  pc::Regs r;
  r.setAh(0x00);
  m.interrupt(0x16, r);
  return r.ax();
}

int testPic(pc::Program& p) {
  pc::Machine& m = p.machine;
  pc::Regs r;
  // Mode 13h is 320x200 with 256 colours, one byte per pixel from A0000h on.
  r.setAx(0x0013);
  m.interrupt(0x10, r);
  // The palette index is set once. The VGA moves on to the next entry after three writes to 3C9h,
  // so the loop must send exactly red, green and blue for each.
  m.outb(0x3C8, 0);
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    testPictureRgb(i, rgb);
    for (uint8_t c : rgb) m.outb(0x3C9, c);
  }
  std::vector<uint8_t> picture(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) picture[y * 320 + x] = uint8_t(testPictureIndex(x, y));
  m.writeBlock(0xA0000, picture.data(), uint32_t(picture.size()));
  // Without a usable number the picture stays until a key is pressed.
  int frames = argOr(p, 0, -1);
  if (frames >= 0)
    waitFrames(m, frames);
  else
    waitKey(m);
  return 0;
}

// A 440 Hz square wave at 22050 Hz mono for N frames (default 70), written
// to the machine's sound output as virtual time passes.
int testTone(pc::Program& p) {
  pc::Machine& m = p.machine;
  constexpr int kRate = 22050, kHz = 440;
  const pc::Time start = m.now();
  m.soundSink()->configure(kRate, 1);
  int64_t written = 0;
  std::vector<int16_t> samples;
  const uint64_t until = m.frameNumber() + uint64_t(argOr(p, 0, 70));
  while (m.frameNumber() < until) {
    m.idle();
    // Counted from the start each time, so rounding does not add up from frame to frame. The
    // 128-bit product leaves room for the time multiplied by the rate.
    int64_t due = int64_t((__int128)(m.now() - start) * kRate / pc::kSecond);
    samples.clear();
    // written * 880 / 22050 numbers the half waves, and odd ones are negative. Samples 0 to 25
    // give 0 and are high; sample 26 gives 22880 / 22050 = 1 and is low.
    for (; written < due; ++written)
      samples.push_back((written * kHz * 2 / kRate) % 2 ? int16_t(-8000) : int16_t(8000));
    if (!samples.empty()) m.soundSink()->write(samples.data(), samples.size());
  }
  return 0;
}

int testWait(pc::Program& p) {
  int frames = argOr(p, 0, 70);
  waitFrames(p.machine, frames);
  print(p, "testwait: waited " + std::to_string(frames) + " frames");
  return 0;
}

// Waits for N starts of the vertical retrace the way DOS programs do,
// polling 3DAh bit 3, and tells how many frames went by meanwhile (N when
// no retrace was missed).
int testRetrace(pc::Program& p) {
  pc::Machine& m = p.machine;
  int retraces = argOr(p, 0, 70);
  uint64_t first = m.frameNumber();
  // The first wait lets a pulse already under way run out, the second finds the start of the next,
  // so no pulse is counted twice.
  for (int i = 0; i < retraces; ++i) {
    while (m.inb(0x3DA) & 0x08) m.idle();
    while (!(m.inb(0x3DA) & 0x08)) m.idle();
  }
  print(p, "testretrace: " + std::to_string(retraces) + " retraces in " +
               std::to_string(m.frameNumber() - first) + " frames");
  return 0;
}

int testKey(pc::Program& p) {
  uint16_t key = waitKey(p.machine);
  char line[64];
  std::snprintf(line, sizeof line, "testkey: scan %02X char %02X", key >> 8, key & 0xFF);
  print(p, line);
  return 0;
}

int testExit(pc::Program& p) {
  // Both numbers default to 0 and are cut to a byte, so a code of 256 ends as 0.
  int code = argOr(p, 0, 0), type = argOr(p, 1, 0);
  p.machine.dos().terminate(uint8_t(code), uint8_t(type));
}

int testRun(pc::Program& p) {
  std::vector<std::string> args = p.args();
  if (args.empty()) {
    print(p, "testrun: which program?");
    return 1;
  }
  std::string tail;
  // args[0] is the program itself; the rest are joined again by single blanks.
  for (size_t i = 1; i < args.size(); ++i) tail += (i > 1 ? " " : "") + args[i];
  pc::ExecResult result = p.machine.dos().exec(args[0], tail);
  char line[128];
  if (result.error) {
    std::snprintf(line, sizeof line, "testrun: %s error %u", args[0].c_str(), result.error);
    print(p, line);
    // A program that cannot be started still gives exit code 0 here; the printed line carries the
    // error.
    return 0;
  }
  std::snprintf(line, sizeof line, "testrun: %s status 0x%04X", args[0].c_str(), result.status);
  print(p, line);
  // Only the low byte is passed on; the whole status word is seen in the printed line alone.
  return result.status & 0xFF;
}

int testNest(pc::Program& p) {
  int depth = argOr(p, 0, 1);
  // "testnest 3" starts "testnest 2", which starts "testnest 1". The innermost prints the stack
  // and returns its height, and the outer ones hand that number up, or 0xFF when a start fails.
  if (depth > 1) {
    pc::ExecResult result = p.machine.dos().exec("testnest.exe", std::to_string(depth - 1));
    return result.error ? 0xFF : result.status & 0xFF;
  }
  std::string stack;
  for (const std::string& name : p.machine.programStack())
    stack += (stack.empty() ? "" : ">") + name;
  print(p, "testnest: " + stack);
  return int(p.machine.programStack().size());
}

int testEnv(pc::Program& p) {
  for (const std::string& name : p.args()) {
    std::optional<std::string> value = p.machine.dos().getenv(name);
    print(p, "testenv: " + name + (value ? "=" + *value : " is not set"));
  }
  return 0;
}

// An ordinary C++ exception, unlike the HostQuit and ProgramExit that run() has handlers for.
int testFault(pc::Program&) { throw std::runtime_error("testfault: a deliberate fault"); }

int testFiles(pc::Program& p) {
  pc::Dos& dos = p.machine.dos();
  auto report = [&](const std::string& name, int result) {
    print(p, "testfiles: " + name + " -> " + std::to_string(result));
  };
  // Each name is reported with 0 when the file was created and with the negative error code
  // otherwise.
  for (const std::string name : {"C:\\TESTC.TXT", "testu.txt"}) {
    int h = dos.create(name);
    if (h >= 0) {
      std::string text = "written as " + name;
      dos.write(h, text.data(), uint32_t(text.size()));
      dos.close(h);
    }
    report(name, h < 0 ? h : 0);
  }
  // Appending to a file of the game folder works on the user's copy.
  int h = dos.open("LUMENF.NFO", "a");
  if (h >= 0) {
    dos.write(h, "\r\n", 2);
    dos.close(h);
  }
  report("LUMENF.NFO (append)", h < 0 ? h : 0);
  for (const std::string name : {"..\\ESCAPE.TXT", "../ESCAPE.TXT", "C:\\..\\ESCAPE.TXT",
                                 "D:\\ESCAPE.TXT", "/tmp/ESCAPE.TXT", "SUB\\ESCAPE.TXT"}) {
    // Here the result of create() is printed as it comes: a handle of 0 or more, or a negative
    // error.
    report(name, dos.create(name));
  }
  return 0;
}

}  // namespace

void testPictureRgb(int index, uint8_t rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (index < 1 || index > 32) return;
  // Indexes 1 to 32 are four rows of eight colours. The bits of c switch red, green and blue, and
  // r sets the level to 15, 31, 47 or 63, within the six bits of a VGA palette entry. Index 12 has
  // c = 3 and r = 1, which gives 31, 31, 0.
  int c = (index - 1) % 8, r = (index - 1) / 8;
  uint8_t level = uint8_t(16 * (r + 1) - 1);
  for (int k = 0; k < 3; ++k) rgb[k] = (c >> k) & 1 ? level : 0;
}

int testPictureIndex(int x, int y) {
  if (x < 0 || x >= 320 || y < 0 || y >= 200) return 0;
  // Cells are 40 pixels wide and 50 high. The last pixel, 319,199, gives 1 + 7 + 8 * 3 = 32, the
  // highest index that testPictureRgb() colours.
  return 1 + x / 40 + 8 * (y / 50);
}

// testNest() starts itself again by name, so its entry here and the name in its exec call must
// stay the same.
void registerTestPrograms(pc::Dos& dos) {
  dos.registerProgram("testpic.exe", testPic);
  dos.registerProgram("testwait.exe", testWait);
  dos.registerProgram("testtone.exe", testTone);
  dos.registerProgram("testretrace.exe", testRetrace);
  dos.registerProgram("testkey.exe", testKey);
  dos.registerProgram("testexit.exe", testExit);
  dos.registerProgram("testrun.exe", testRun);
  dos.registerProgram("testnest.exe", testNest);
  dos.registerProgram("testfault.exe", testFault);
  dos.registerProgram("testenv.exe", testEnv);
  dos.registerProgram("testfiles.exe", testFiles);
}

}  // namespace app
