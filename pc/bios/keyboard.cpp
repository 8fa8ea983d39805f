// The BIOS keyboard: the int 9 handler that turns the keyboard's set-1 scan
// codes into shift states (0040:0017/0018) and ASCII/scan code pairs in the
// 16-word buffer at 0040:001E (head and tail at 001Ah/001Ch), and int 16h,
// through which programs read that buffer.
#include <cmath>
#include <string>

#include "pc/bios/bios_impl.h"
#include "pc/keyboard_controller.h"

namespace pc {

namespace {

// Shift flag bits at 0040:0017 and 0040:0018.
enum : uint8_t {
  kRightShift = 0x01,
  kLeftShift = 0x02,
  kCtrl = 0x04,
  kAlt = 0x08,
  kScrollLock = 0x10,
  kNumLock = 0x20,
  kCapsLock = 0x40,
  kInsert = 0x80,
};
enum : uint8_t {
  kLeftCtrlDown = 0x01,
  kLeftAltDown = 0x02,
  kScrollDown = 0x10,
  kNumDown = 0x20,
  kCapsDown = 0x40,
  kInsertDown = 0x80,
};
// 0040:0096: right Ctrl / right Alt held.
enum : uint8_t { kRightCtrlDown = 0x04, kRightAltDown = 0x08 };

// The word a key stores (scan code << 8 | ASCII), by state; 0 = nothing.
struct KeyWords {
  uint16_t normal, shift, ctrl, alt;
};

// Set-1 make codes 00h-58h of the 101/102-key keyboard.
constexpr KeyWords kKeys[0x59] = {
    {0, 0, 0, 0},                      // 00
    {0x011B, 0x011B, 0x011B, 0x0100},  // 01 Esc
    {0x0231, 0x0221, 0, 0x7800},       // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 03 2 @
    {0x0433, 0x0423, 0, 0x7A00},       // 04 3 #
    {0x0534, 0x0524, 0, 0x7B00},       // 05 4 $
    {0x0635, 0x0625, 0, 0x7C00},       // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 07 6 ^
    {0x0837, 0x0826, 0, 0x7E00},       // 08 7 &
    {0x0938, 0x092A, 0, 0x7F00},       // 09 8 *
    {0x0A39, 0x0A28, 0, 0x8000},       // 0A 9 (
    {0x0B30, 0x0B29, 0, 0x8100},       // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // 0C - _
    {0x0D3D, 0x0D2B, 0, 0x8300},       // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},  // 10 q
    {0x1177, 0x1157, 0x1117, 0x1100},  // 11 w
    {0x1265, 0x1245, 0x1205, 0x1200},  // 12 e
    {0x1372, 0x1352, 0x1312, 0x1300},  // 13 r
    {0x1474, 0x1454, 0x1414, 0x1400},  // 14 t
    {0x1579, 0x1559, 0x1519, 0x1500},  // 15 y
    {0x1675, 0x1655, 0x1615, 0x1600},  // 16 u
    {0x1769, 0x1749, 0x1709, 0x1700},  // 17 i
    {0x186F, 0x184F, 0x180F, 0x1800},  // 18 o
    {0x1970, 0x1950, 0x1910, 0x1900},  // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // 1C Enter
    {0, 0, 0, 0},                      // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // 1E a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // 1F s
    {0x2064, 0x2044, 0x2004, 0x2000},  // 20 d
    {0x2166, 0x2146, 0x2106, 0x2100},  // 21 f
    {0x2267, 0x2247, 0x2207, 0x2200},  // 22 g
    {0x2368, 0x2348, 0x2308, 0x2300},  // 23 h
    {0x246A, 0x244A, 0x240A, 0x2400},  // 24 j
    {0x256B, 0x254B, 0x250B, 0x2500},  // 25 k
    {0x266C, 0x264C, 0x260C, 0x2600},  // 26 l
    {0x273B, 0x273A, 0, 0x2700},       // 27 ; :
    {0x2827, 0x2822, 0, 0x2800},       // 28 ' "
    {0x2960, 0x297E, 0, 0x2900},       // 29 ` ~
    {0, 0, 0, 0},                      // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // 2C z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // 2D x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // 2E c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // 2F v
    {0x3062, 0x3042, 0x3002, 0x3000},  // 30 b
    {0x316E, 0x314E, 0x310E, 0x3100},  // 31 n
    {0x326D, 0x324D, 0x320D, 0x3200},  // 32 m
    {0x332C, 0x333C, 0, 0x3300},       // 33 , <
    {0x342E, 0x343E, 0, 0x3400},       // 34 . >
    {0x352F, 0x353F, 0, 0x3500},       // 35 / ?
    {0, 0, 0, 0},                      // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},  // 37 keypad *
    {0, 0, 0, 0},                      // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},  // 39 Space
    {0, 0, 0, 0},                      // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // 44 F10
    {0, 0, 0, 0},                      // 45 Num Lock
    {0, 0, 0, 0},                      // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},       // 47 keypad 7 / Home
    {0x4800, 0x4838, 0x8D00, 0},       // 48 keypad 8 / Up
    {0x4900, 0x4939, 0x8400, 0},       // 49 keypad 9 / PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, 0},       // 4B keypad 4 / Left
    {0x4C00, 0x4C35, 0x8F00, 0},       // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, 0},       // 4D keypad 6 / Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, 0},       // 4F keypad 1 / End
    {0x5000, 0x5032, 0x9100, 0},       // 50 keypad 2 / Down
    {0x5100, 0x5133, 0x7600, 0},       // 51 keypad 3 / PgDn
    {0x5200, 0x5230, 0x9200, 0},       // 52 keypad 0 / Ins
    {0x5300, 0x532E, 0x9300, 0},       // 53 keypad . / Del
    {0, 0, 0, 0},                      // 54 SysRq
    {0, 0, 0, 0},                      // 55
    {0, 0, 0, 0},                      // 56
    {0x8500, 0x8700, 0x8900, 0x8B00},  // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // 58 F12
};

// Alt with the grey (E0) cursor keys: Home Up PgUp - Left - Right - End Down
// PgDn Ins Del (47h-53h).
constexpr uint16_t kAltGrey[13] = {0x9700, 0x9800, 0x9900, 0,      0x9B00, 0,     0x9D00,
                                   0,      0x9F00, 0xA000, 0xA100, 0xA200, 0xA300};

bool isLetter(uint8_t code) {
  return (code >= 0x10 && code <= 0x19) || (code >= 0x1E && code <= 0x26) ||
         (code >= 0x2C && code <= 0x32);
}
bool isKeypadDigit(uint8_t code) {
  return code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4E;
}

}  // namespace

// ------------------------------------------------------------------ buffer --
bool Bios::Impl::bufferEmpty() {
  return machine.read16(bda::kKeyHead) == machine.read16(bda::kKeyTail);
}

bool Bios::Impl::storeKey(uint16_t word) {
  uint16_t start = machine.read16(bda::kKeyBufferStart);
  uint16_t end = machine.read16(bda::kKeyBufferEnd);
  uint16_t tail = machine.read16(bda::kKeyTail);
  uint16_t next = uint16_t(tail + 2);
  if (next >= end) next = start;
  if (next == machine.read16(bda::kKeyHead)) return false;  // full: the key is lost
  machine.write16(0x400u + tail, word);
  machine.write16(bda::kKeyTail, next);
  return true;
}

uint16_t Bios::Impl::peekKey() { return machine.read16(0x400u + machine.read16(bda::kKeyHead)); }

uint16_t Bios::Impl::takeKey() {
  uint16_t head = machine.read16(bda::kKeyHead);
  uint16_t word = machine.read16(0x400u + head);
  uint16_t next = uint16_t(head + 2);
  if (next >= machine.read16(bda::kKeyBufferEnd)) next = machine.read16(bda::kKeyBufferStart);
  machine.write16(bda::kKeyHead, next);
  return word;
}

// ---------------------------------------------------------------- int 9 --
void Bios::Impl::keyboardInterrupt() {
  uint8_t code = machine.inb(0x60);
  // Acknowledge the keyboard: pulse bit 7 of port 61h.
  uint8_t control = machine.inb(0x61);
  machine.outb(0x61, uint8_t(control | 0x80));
  machine.outb(0x61, control);
  translate(code);
  machine.outb(0x20, 0x20);
}

void Bios::Impl::translate(uint8_t code) {
  if (pauseBytes > 0) {
    --pauseBytes;
    return;
  }
  if (code == 0xE1) {  // Pause: E1 1D 45 / E1 9D C5
    pauseBytes = 2;
    return;
  }
  if (code == 0xE0) {
    e0 = true;
    return;
  }
  if (code == 0xFA || code == 0xFE || code == 0x00 || code == 0xFF) return;  // replies
  bool extended = e0;
  e0 = false;
  bool released = code & 0x80;
  uint8_t make = code & 0x7F;
  uint8_t flags = machine.read8(bda::kShiftFlags);
  uint8_t flags2 = machine.read8(bda::kShiftFlags2);
  uint8_t flags3 = machine.read8(bda::kKeyboardFlags3);
  auto hold = [&](uint8_t& field, uint8_t bit) {
    field = released ? uint8_t(field & ~bit) : uint8_t(field | bit);
  };
  auto toggle = [&](uint8_t stateBit, uint8_t downBit) {
    if (released) {
      flags2 &= uint8_t(~downBit);
    } else if (!(flags2 & downBit)) {  // typematic repeats do not toggle again
      flags2 |= downBit;
      flags ^= stateBit;
    }
  };
  bool store = true;
  switch (make) {
    case 0x2A:  // left Shift; E0 2A is the keyboard's fake shift around grey keys
      if (extended) return;
      hold(flags, kLeftShift);
      store = false;
      break;
    case 0x36:
      if (extended) return;
      hold(flags, kRightShift);
      store = false;
      break;
    case 0x1D:
      if (extended)
        hold(flags3, kRightCtrlDown);
      else
        hold(flags2, kLeftCtrlDown);
      store = false;
      break;
    case 0x38:
      if (extended)
        hold(flags3, kRightAltDown);
      else
        hold(flags2, kLeftAltDown);
      store = false;
      break;
    case 0x3A:
      toggle(kCapsLock, kCapsDown), store = false;
      break;
    case 0x45:
      toggle(kNumLock, kNumDown), store = false;
      break;
    case 0x46:
      toggle(kScrollLock, kScrollDown), store = false;
      break;
    case 0x52:  // Insert toggles its state (not with the keypad's 0)
      if (!released) {
        bool digit =
            !extended && (((flags & kNumLock) != 0) != ((flags & (kLeftShift | kRightShift)) != 0));
        if (!digit && !(flags2 & kInsertDown)) flags ^= kInsert;
        flags2 |= kInsertDown;
      } else {
        flags2 &= uint8_t(~kInsertDown);
      }
      break;
    default:
      break;
  }
  bool ctrl = (flags2 & kLeftCtrlDown) || (flags3 & kRightCtrlDown);
  bool alt = (flags2 & kLeftAltDown) || (flags3 & kRightAltDown);
  flags = uint8_t((flags & ~(kCtrl | kAlt)) | (ctrl ? kCtrl : 0) | (alt ? kAlt : 0));
  machine.write8(bda::kShiftFlags, flags);
  machine.write8(bda::kShiftFlags2, flags2);
  machine.write8(bda::kKeyboardFlags3, flags3);
  if (!store || released || make >= 0x59) return;

  const KeyWords& k = kKeys[make];
  bool shift = flags & (kLeftShift | kRightShift);
  uint16_t word = 0;
  if (extended && make == 0x35) {  // grey /
    word = alt ? 0xA400 : ctrl ? 0x9500 : 0x352F;
  } else if (extended && make == 0x1C) {  // grey Enter
    word = alt ? 0xA600 : ctrl ? 0x1C0A : 0x1C0D;
  } else if (extended && isKeypadDigit(make)) {
    // The grey cursor keys: never digits.
    word = alt ? kAltGrey[make - 0x47] : ctrl ? k.ctrl : k.normal;
  } else if (alt) {
    word = k.alt;
  } else if (ctrl) {
    word = k.ctrl;
  } else if (isLetter(make)) {
    word = (shift != ((flags & kCapsLock) != 0)) ? k.shift : k.normal;
  } else if (isKeypadDigit(make)) {
    // Keypad digits are characters with Num Lock on (Shift inverts it).
    word = (shift != ((flags & kNumLock) != 0)) ? k.shift : k.normal;
  } else {
    word = shift ? k.shift : k.normal;
  }
  if (word != 0) storeKey(word);
}

// ---------------------------------------------------------------- int 16h --
void Bios::Impl::waitForKey() {
  // Waiting for a key, the BIOS runs with interrupts on, as the keyboard
  // interrupt must come in.
  bool interrupts = machine.interruptsEnabled();
  machine.sti();
  Time quietSince = machine.now();
  while (bufferEmpty()) {
    Machine::Input* input = machine.input();
    bool noMoreKeys = machine.config().headless && (!input || input->exhausted()) &&
                      machine.keyboardController().drained();
    if (!noMoreKeys) {
      quietSince = machine.now();
    } else if (machine.now() - quietSince >= 10 * kSecond) {
      throw HostQuit{3, "lumenf: the program waits for a key and the key script has no keys left"};
    }
    machine.idle();
  }
  if (!interrupts) machine.cli();
}

void Bios::int16(Regs& regs) {
  Impl& b = *impl_;
  Machine& m = b.machine;
  switch (regs.ah()) {
    case 0x00:
    case 0x10:
      b.waitForKey();
      regs.setAx(b.takeKey());
      break;
    case 0x01:
    case 0x11: {
      // Asked again with nothing in between and nothing there: the program
      // is waiting for a key.
      uint64_t entry = m.activity();
      bool repeated = b.lastEmptyPeek == entry || b.lastEmptyPeek + 1 == entry;
      if (repeated && b.bufferEmpty()) m.idle();
      regs.zero = b.bufferEmpty();
      if (!regs.zero) regs.setAx(b.peekKey());
      b.lastEmptyPeek = regs.zero ? m.activity() : ~uint64_t(0);
      break;
    }
    case 0x02:
      regs.setAl(m.read8(bda::kShiftFlags));
      break;
    case 0x12: {
      uint8_t f2 = m.read8(bda::kShiftFlags2), f3 = m.read8(bda::kKeyboardFlags3);
      uint8_t high =
          uint8_t((f2 & kLeftCtrlDown) | (f2 & kLeftAltDown) | ((f3 & kRightCtrlDown) ? 0x04 : 0) |
                  ((f3 & kRightAltDown) ? 0x08 : 0) | (f2 & 0xF0));
      regs.setAx(uint16_t(high << 8 | m.read8(bda::kShiftFlags)));
      break;
    }
    case 0x03:
      if (regs.al() == 0x05) {
        static const int kDelays[4] = {250, 500, 750, 1000};
        int a = regs.bl() & 7, bexp = (regs.bl() >> 3) & 3;
        int perTen = int(std::lround(10000.0 / ((8 + a) * (1 << bexp) * 4.17)));
        m.keyboardController().setTypematic(kDelays[regs.bh() & 3], perTen);
      } else if (regs.al() == 0x00) {
        m.keyboardController().setTypematic(500, 109);
      }
      break;
    case 0x05:
      regs.setAl(b.storeKey(uint16_t(regs.ch() << 8 | regs.cl())) ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace pc
