// BLASTER and ULTRASND as the card installers leave them, and as nobody
// should: random bytes and very long values parse without harm.
#include "setup/sound_env.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "setup/devices.h"
#include "setup/sound_limits.h"

namespace setup {
namespace {

// One detection: the device set beforehand, both variables, then the device, port, IRQ and DMA
// expected afterwards.
struct EnvCase {
  const char* name;
  int8_t deviceBefore;
  const char* ultrasnd;
  const char* blaster;
  int8_t device;
  uint16_t port, irq, dma;
};

// Where 3F8h, 4, 1 is expected although a variable is set, the variable was refused or did not
// apply to the device. In "A220  I5 D1" the second space is taken as a selector and swallows I5,
// leaving IRQ 0, which is refused. In "240," the last comma is not skipped, so the remaining
// fields are empty and the IRQ is 0 again. UltrasndRefusedBlasterTaken also shows that a refused
// value leaves the device at 8: had it become 5, BLASTER would not be looked at.
const EnvCase kEnvCases[] = {
    {"BlasterFull", 8, "", "A220 I5 D1 H5 P330 T6", 4, 0x220, 5, 1},
    {"BlasterTwoSpacesLosesIrq", 8, "", "A220  I5 D1", 8, 0x3F8, 4, 1},
    {"BlasterLowerCaseSelectsNothing", 8, "", "a220 i5 d1", 8, 0x3F8, 4, 1},
    {"BlasterIrqTooHigh", 0, "", "A220 I99 D1", 0, 0x3F8, 4, 1},
    {"BlasterTrailingSpace", 8, "", "A240 I7 D3 ", 4, 0x240, 7, 3},
    {"BlasterHexLettersAreNotDigits", 8, "", "A2A0 I5 D1", 8, 0x3F8, 4, 1},
    {"UltrasndWinsOverBlaster", 8, "240,1,1,11,5", "A220 I5 D1", 5, 0x240, 11, 1},
    {"UltrasndWhenGusChosen", 5, "220,3,3,7,7", "", 5, 0x220, 7, 3},
    {"UltrasndShortHasNoIrq", 8, "260", "", 8, 0x3F8, 4, 1},
    {"UltrasndTrailingCommaHasNoIrq", 8, "240,", "", 8, 0x3F8, 4, 1},
    {"UltrasndRefusedBlasterTaken", 8, "240,1,1,16,5", "A220 I5 D1", 4, 0x220, 5, 1},
    {"UltrasndIgnoredForSoundBlaster", 2, "240,1,1,11,5", "A220 I5 D1", 4, 0x220, 5, 1},
    {"BlasterIgnoredForGus", 5, "", "A220 I5 D1", 5, 0x3F8, 4, 1},
    {"BlasterIgnoredForSilent", 7, "", "A220 I5 D1", 7, 0x3F8, 4, 1},
    {"NeitherKeepsDevice", 8, "", "", 8, 0x3F8, 4, 1},
    {"NeitherForSoundBlaster", 3, "", "", 3, 0x3F8, 4, 1},
};

class Detection : public testing::TestWithParam<EnvCase> {};

// Rate and viscosity get marker values beforehand, as detection works on a copy of the whole
// configuration and must carry them through. The returned text is not checked here.
TEST_P(Detection, Settings) {
  const EnvCase& c = GetParam();
  SetupConfig config;
  config.device = c.deviceBefore;
  config.rate = 12345;
  config.viscosity = 3;
  detectSound({c.ultrasnd, c.blaster}, config);
  EXPECT_EQ(config.device, c.device);
  EXPECT_EQ(config.port, c.port);
  EXPECT_EQ(config.irq, c.irq);
  EXPECT_EQ(config.dma, c.dma);
  EXPECT_EQ(config.rate, 12345) << "detection never touches the rate";
  EXPECT_EQ(config.viscosity, 3);
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Environment, Detection, testing::ValuesIn(kEnvCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls the parsers directly, as they wrap values without refusing any. 12345h becomes 2345h and
// 70000 becomes 70000 - 65536 = 4464.
TEST(Detection, ValuesWrapInSixteenBits) {
  SetupConfig config;
  parseBlaster("A12345 I70000", config);
  EXPECT_EQ(config.port, uint16_t(0x12345));
  EXPECT_EQ(config.irq, uint16_t(70000));
  parseBlaster("A2A0", config);
  // 'A' has code 65 and counts as 17, so 2A0 gives (2 * 16 + 17) * 16 = 310h.
  EXPECT_EQ(config.port, uint16_t(0x200 + ('A' - 48) * 16)) << "hex letters are not digits";
  // 10000h wraps to port 0, 65537 to DMA 1 and 99999 to IRQ 34463. The empty third field still
  // takes up its place, so the IRQ is read from the fourth.
  parseUltrasnd("10000,65537,,99999", config);
  EXPECT_EQ(config.port, uint16_t(0x10000));
  EXPECT_EQ(config.dma, uint16_t(65537));
  EXPECT_EQ(config.irq, uint16_t(99999));
}

TEST(Detection, RandomAndHugeValuesAreHarmless) {
  // The fixed seed repeats the same values on every run. Lengths are 0 to 63, and the device is
  // expected even for an empty value because the parsers set it before reading.
  std::mt19937 random(62);
  for (int i = 0; i < 500; ++i) {
    std::string value(random() % 64, '\0');
    for (char& ch : value) ch = char(random());
    SetupConfig a, b;
    parseBlaster(value, a);
    parseUltrasnd(value, b);
    EXPECT_EQ(a.device, 4);
    EXPECT_EQ(b.device, 5);
  }
  // 10 000 characters: one long field each, nothing read past the end.
  for (const std::string& value :
       {std::string(10000, '9'), std::string(10000, ' '), std::string(10000, ','),
        "A" + std::string(9999, '2'), std::string(5000, 'I') + std::string(5000, ' ')}) {
    // Whatever they hold, what the detection leaves is what the player takes.
    SetupConfig config;
    // The same text goes in as both variables; whether it is taken or refused for the fallback,
    // the settings left must be free of faults.
    detectSound({value, value}, config);
    EXPECT_EQ(settingsFault(config, SerialPorts::Allowed), "");
    // Device 0 with ULTRASND empty makes sure that the BLASTER branch is the one tried.
    config.device = 0;
    detectSound({"", value}, config);
    EXPECT_EQ(settingsFault(config, SerialPorts::Allowed), "");
  }
}

struct StatusCase {
  SetupConfig config;
  const char* text;
};

TEST(StatusText, EveryKindOfDevice) {
  // Texts are compared exactly, leading blanks included. Device 5 shows neither rate nor DMA,
  // though both are set. For device 7 the port and IRQ must match as a pair to get a COM name:
  // 3E8h with IRQ 4 is COM3, but with IRQ 3 it is shown as a plain serial port.
  const StatusCase cases[] = {
      {{0, 16000, 0x220, 7, 1, 2},
       " Stereo SoundBlaster 16 ASP, Rate = 16000, Port 0220h, IRQ 7, DMA 1"},
      {{4, 44000, 0x3F8, 4, 1, 2},
       "    Plain SoundBlaster, Rate = 44000, Port 03F8h, IRQ 4, DMA 1"},
      {{6, 8000, 0x2B0, 15, 0, 2},
       "  PAS (SB emulation, sorry), Rate = 8000, Port 02B0h, IRQ 15, DMA 0"},
      {{5, 44000, 0x240, 11, 5, 2}, "     Gravis Ultrasound, Port 0240h, IRQ 11"},
      {{7, 0, 0x3F8, 4, 0, 2}, "         No Sound (COM1)"},
      {{7, 0, 0x2F8, 3, 0, 2}, "         No Sound (COM2)"},
      {{7, 0, 0x3E8, 4, 0, 2}, "         No Sound (COM3)"},
      {{7, 0, 0x2E8, 3, 0, 2}, "         No Sound (COM4)"},
      {{7, 0, 0x3E8, 3, 0, 2}, "         No Sound, Serial Port 03E8h, IRQ 3"},
      {{7, 0, 0xABCD, 12, 0, 2}, "         No Sound, Serial Port ABCDh, IRQ 12"},
  };
  for (const StatusCase& c : cases) EXPECT_EQ(statusText(c.config), c.text);
  // Codes no menu knows describe themselves instead of reading past a table.
  for (int8_t device : {int8_t(8), int8_t(9), int8_t(-1), int8_t(127), int8_t(-128)}) {
    // Covers both ends of int8_t, as a negative code would index before a table. The status text
    // need only be non-empty, while the driver name and kind are fixed.
    SetupConfig config;
    config.device = device;
    EXPECT_FALSE(statusText(config).empty());
    EXPECT_EQ(driverName(device), "Silence");
    EXPECT_EQ(deviceKind(device), kKindNone);
  }
}

}  // namespace
}  // namespace setup
