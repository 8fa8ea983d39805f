// The setup program as the launcher starts it: help, the skip rule, Esc,
// the disk test, the machine checks, the first-time selection, the settings
// menus and the files it leaves in C:.
#include <gtest/gtest.h>

#include <random>

#include "setup/devices.h"
#include "setup/options_file.h"
#include "setup/setup_rig_testing.h"

namespace setup::testing {
namespace {

const SetupConfig kSb16{0, 16000, 0x220, 7, 1, 2};
const SetupConfig kGus{5, 44000, 0x240, 11, 5, 2};

std::string record(const SetupConfig& c) {
  const ConfigRecord r = encodeConfig(c);
  return std::string(r.begin(), r.end());
}

SetupConfig configIn(const SetupRig& rig) {
  const std::string bytes = rig.config().value_or("");
  EXPECT_EQ(bytes.size(), kConfigRecordSize);
  return decodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                      fallbackConfig());
}

const char kBanner[] = "   Use LUMENF /? to see the help text.\r\n\r\n";
const char kHelp[] =
    "\r\n     This demo detects the soundcard settings via the environment variables"
    "\r\nBLASTER and ULTRASND. If that fails, it will ask you.\r\n"
    "\r\n    After first running this demo, a file called C:\\LUMENF.CFG will contain"
    "\r\nthe default sound settings chosen.\r\n"
    "\r\n    If you execute the demo with something else at the command line, and you"
    "\r\nhad already configured it before, there will be no setup (in case you want"
    "\r\nthe demo to run without needing to press a key).\r\n";

TEST(SetupFlow, HelpForQuestionMarksAndAnyH) {
  for (bool withConfig : {false, true}) {
    for (const char* tail : {"/?", "-h", "nohelp", "H", "x ?", "abc dEfgh"}) {
      SCOPED_TRACE(std::string(tail) + (withConfig ? " with" : " without") + " configuration");
      SetupRig rig;
      if (withConfig) rig.putConfig(kSb16);
      const RunResult r = rig.run("lumenf.001", tail);
      EXPECT_EQ(r.exec.error, 0);
      EXPECT_EQ(r.exec.status, 1);
      EXPECT_EQ(r.out, std::string(kBanner) + kHelp);
      EXPECT_TRUE(rig.screens().empty());
      EXPECT_EQ(rig.driveCNames(),
                withConfig ? std::vector<std::string>{"LUMENF.CFG"} : std::vector<std::string>{});
    }
  }
}

TEST(SetupFlow, EscInTheMainMenuWritesNothing) {
  {
    SetupRig rig;
    rig.putConfig(kSb16);
    rig.keys({kEsc});
    const RunResult r = rig.run("lumenf.001", "");
    EXPECT_EQ(r.exec.status, 1);
    EXPECT_EQ(rig.config(), record(kSb16));
    EXPECT_EQ(rig.driveCNames(), std::vector<std::string>{"LUMENF.CFG"});
    ASSERT_EQ(rig.screens().size(), 1u);
    EXPECT_EQ(rig.screens()[0].selectedText(), "Run the demo");
    EXPECT_EQ(r.out, kBanner);
  }
  {
    // The first time: Esc keeps "No Sound", the second leaves.
    SetupRig rig;
    rig.keys({kEsc, kEsc});
    EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 1);
    EXPECT_TRUE(rig.driveCNames().empty());
  }
  for (const Key& leave : {kEsc, kEnter}) {
    // A changed viscosity, then Esc or "Exit to DOS" (the last item): the
    // stored record keeps the old one.
    SetupRig rig;
    rig.putConfig(kSb16);
    rig.keys({kDown, kDown, kEnter, kEnd, leave});
    EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 1);
    EXPECT_EQ(rig.screens().back().text(23, 0, 26), "   Credits/end part: super");
    EXPECT_EQ(rig.config(), record(kSb16));
    EXPECT_FALSE(rig.options());
  }
}

TEST(SetupFlow, AnyOtherArgumentWithAConfigurationSkipsTheScreens) {
  SetupRig rig;
  rig.putConfig(kGus);
  const RunResult r = rig.run("lumenf.001", "x");
  EXPECT_EQ(r.exec.status, 0);
  EXPECT_TRUE(rig.screens().empty());
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(rig.options(), optionsText(kGus, ModuleOffsets{}));
  EXPECT_EQ(rig.config(), record(kGus));
  EXPECT_EQ(rig.driveCNames(), (std::vector<std::string>{"LUMENF.CFG", "LUMENF.MXO"}));
}

TEST(SetupFlow, AnArgumentWithoutConfigurationRunsTheFullSetup) {
  SetupRig rig;
  // First-time selection opens on No Sound; Enter keeps it; Enter runs.
  rig.keys({kEnter, kEnter});
  const RunResult r = rig.run("lumenf.001", "x");
  EXPECT_EQ(r.exec.status, 0);
  ASSERT_EQ(rig.screens().size(), 2u);
  EXPECT_EQ(rig.screens()[0].selectedText(), "No Sound");
  EXPECT_EQ(rig.screens()[1].selectedText(), "Run the demo");
  EXPECT_EQ(rig.screens()[1].text(22, 3, 16), "No Sound (COM1) ");
  const SetupConfig stored = configIn(rig);
  EXPECT_EQ(stored, (SetupConfig{7, 16000, 0x3F8, 4, 1, 2}));
  EXPECT_EQ(rig.options(), optionsText(stored, ModuleOffsets{}));
  EXPECT_EQ(rig.driveCNames(), (std::vector<std::string>{"LUMENF.CFG", "LUMENF.MXO"}));
}

// lumenf.exe in the game folder: an image of `image` bytes, the members back
// to back, the directory (distances back from its start) and the trailer.
std::string archiveFile(size_t image, const std::vector<std::pair<std::string, size_t>>& members) {
  std::string file(image, 'E');
  std::vector<size_t> starts;
  for (const auto& [name, size] : members) {
    starts.push_back(file.size());
    file.append(size, name[0]);
  }
  auto put32 = [&file](size_t v) {
    for (int i = 0; i < 4; ++i) file += char(v >> (8 * i));
  };
  const size_t directory = file.size();
  for (size_t i = 0; i < members.size(); ++i) {
    std::string name = members[i].first;
    name.resize(24, '\0');
    file += name;
    put32(directory - starts[i]);
    put32(members[i].second);
  }
  for (size_t v : {size_t(0xDF73B489u), members.size(), members.size(), members.size() * 32 + 16})
    put32(v);
  return file;
}

TEST(SetupFlow, OptionsNameTheModulesWhereTheArchiveHasThem) {
  SetupRig rig;
  rig.putConfig(kSb16);
  SetupRig::put(rig.game(), "lumenf.exe",
                archiveFile(1936, {{"NDTIT2.MOD", 1000},
                                   {"LOGO2.PIX", 64000},
                                   {"MAIN2.MOD", 20000},
                                   {"SKMOTION.MOD", 300}}));
  EXPECT_EQ(rig.run("lumenf.001", "x").exec.status, 0);
  EXPECT_EQ(rig.options(), optionsText(kSb16, ModuleOffsets{1936, 66936, 86936}));
  const std::string text = rig.options().value_or("");
  EXPECT_NE(text.find("\r\n   /v:80  lumenf.exe   /off:1936 /sh:lumenf.003\r\n"
                      "/  /v:80  lumenf.exe  /off:66936 /sh:lumenf.004\r\n"
                      "/  /v:128 lumenf.exe  /off:86936 /sh:lumenf.005 2\r\n/\r\n"),
            std::string::npos)
      << text;
}

TEST(SetupFlow, EndlessPlayExitsWithTwo) {
  SetupRig rig;
  rig.putConfig(kSb16);
  rig.keys({kDown, kEnter});
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 2);
  EXPECT_EQ(rig.options(), optionsText(kSb16, ModuleOffsets{}));
  EXPECT_EQ(rig.config(), record(kSb16));
}

TEST(SetupFlow, EnvironmentDetectionOnTheFirstRun) {
  struct Case {
    const char* blaster;
    const char* ultrasnd;
    SetupConfig stored;
    const char* status;
  };
  const Case cases[] = {
      {"A220 I5 D1 H5 P330 T6",
       nullptr,
       {4, 16000, 0x220, 5, 1, 2},
       "Plain SoundBlaster, Rate = 16000, Port 0220h, IRQ 5, DMA 1"},
      {"A220 I5 D1",
       "240,1,1,11,5",
       {5, 16000, 0x240, 11, 1, 2},
       "Gravis Ultrasound, Port 0240h, IRQ 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blaster);
    SetupRig rig;
    if (c.blaster) rig.dos().setenv("BLASTER", c.blaster);
    if (c.ultrasnd) rig.dos().setenv("ULTRASND", c.ultrasnd);
    rig.keys({kEnter});  // a device is known: straight to the main menu
    EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
    EXPECT_EQ(configIn(rig), c.stored);
    ASSERT_EQ(rig.screens().size(), 1u);
    const Screen& s = rig.screens()[0];
    EXPECT_EQ(s.text(22, 3, int(std::string(c.status).size())), c.status);
    EXPECT_EQ(s.attribute(22, 3), 0x0E);
    EXPECT_EQ(s.attribute(22, 79), 0x0A);
    // Rate and DMA are disabled for the Gravis Ultrasound.
    const bool gus = c.stored.device == 5;
    EXPECT_EQ(s.attribute(7 + 4, 30), gus ? 0x08 : 0x02);
    EXPECT_EQ(s.attribute(7 + 7, 30), gus ? 0x08 : 0x02);
  }
}

TEST(SetupFlow, EnvironmentValuesThePlayerRefusesAreNotTaken) {
  // Refused where they enter, with the variable named; the first-time
  // selection opens as though the variable were not set.
  struct Case {
    const char* blaster;
    const char* ultrasnd;
    const char* says;
  };
  const Case cases[] = {
      {"A220 I99 D1", nullptr, "BLASTER: IRQ 99 is outside 2 to 15"},
      {"A220  I5 D1", nullptr, "BLASTER: IRQ 0 is outside 2 to 15"},
      {"a220 i5 d1", nullptr, "BLASTER: port 0000h is outside 0200h to 02F0h"},
      {"A220 I5 D9", nullptr, "BLASTER: DMA channel 9 is outside 0 to 7"},
      {"A330 I5 D1", nullptr, "BLASTER: port 0330h is outside 0200h to 02F0h"},
      {nullptr, "240,1,1,44,5", "ULTRASND: IRQ 44 is outside 2 to 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    SetupRig rig;
    if (c.blaster) rig.dos().setenv("BLASTER", c.blaster);
    if (c.ultrasnd) rig.dos().setenv("ULTRASND", c.ultrasnd);
    rig.keys({kEnter, kEnter});  // No Sound kept, then Run the demo
    const RunResult r = rig.run("lumenf.001", "x");
    EXPECT_EQ(r.exec.status, 0);
    EXPECT_NE(r.out.find(std::string(c.says) + "; the variable is not used.\r\n"),
              std::string::npos)
        << r.out;
    ASSERT_EQ(rig.screens().size(), 2u);
    EXPECT_EQ(rig.screens()[0].selectedText(), "No Sound");
    EXPECT_EQ(configIn(rig), (SetupConfig{7, 16000, 0x3F8, 4, 1, 2}));
  }
  // A refused ULTRASND leaves the way open to a good BLASTER.
  SetupRig rig;
  rig.dos().setenv("ULTRASND", "240,1,1,1,5");
  rig.dos().setenv("BLASTER", "A220 I5 D1");
  rig.keys({kEnter});
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
  EXPECT_EQ(configIn(rig), (SetupConfig{4, 16000, 0x220, 5, 1, 2}));
}

TEST(SetupFlow, StoredValuesThePlayerRefusesAreNotPassedOn) {
  // Such a record is named with its fault; skipping the screens then plays
  // without a device, and the screens open on the first-time selection.
  struct Case {
    SetupConfig stored;
    const char* says;
  };
  const Case cases[] = {
      {{0, 44000, 0x220, 99, 1, 3}, "IRQ 99 is outside 2 to 15"},
      {{4, 16000, 0x220, 7, 8, 3}, "DMA channel 8 is outside 0 to 7"},
      {{1, 50000, 0x220, 7, 1, 3}, "sampling rate 50000 is outside 4000 to 48000"},
      {{2, 3999, 0x220, 7, 1, 3}, "sampling rate 3999 is outside 4000 to 48000"},
      {{5, 44000, 0x1F0, 11, 5, 3}, "port 01F0h is outside 0200h to 02F0h"},
      {{7, 16000, 0x3F8, 1, 1, 3}, "IRQ 1 is outside 2 to 15"},
      {{9, 0, 0x220, 7, 1, 3}, "sampling rate 0 is outside 4000 to 48000"},
  };
  // As without a configuration (no device, 16000 Hz, what the detection
  // finds), but with the stored viscosity.
  const SetupConfig fresh{8, 16000, 0x3F8, 4, 1, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    SetupRig rig;
    rig.putConfig(c.stored);
    const RunResult skipped = rig.run("lumenf.001", "x");
    EXPECT_EQ(skipped.exec.status, 0);
    EXPECT_TRUE(rig.screens().empty());
    EXPECT_NE(skipped.out.find(std::string("C:\\LUMENF.CFG: ") + c.says), std::string::npos)
        << skipped.out;
    EXPECT_EQ(rig.options(), optionsText(fresh, ModuleOffsets{}));
    rig.keys({kEnter, kEnter});
    EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
    ASSERT_EQ(rig.screens().size(), 2u);
    EXPECT_EQ(rig.screens()[0].selectedText(), "No Sound");
    EXPECT_EQ(configIn(rig), (SetupConfig{7, 16000, 0x3F8, 4, 1, 3}));
  }
  // Settings a device does not use are not held against it; serial ports
  // are the setup's own choices.
  for (const SetupConfig& good :
       {SetupConfig{5, 0, 0x240, 11, 99, 2}, SetupConfig{7, 0, 0x2E8, 3, 99, 2},
        SetupConfig{0, 16000, 0x3F8, 4, 1, 2}, SetupConfig{3, 4000, 0x2F0, 15, 0, 2},
        SetupConfig{4, 48000, 0x200, 2, 7, 2}}) {
    SetupRig rig;
    rig.putConfig(good);
    const RunResult r = rig.run("lumenf.001", "x");
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(rig.options(), optionsText(good, ModuleOffsets{}));
  }
}

TEST(SetupFlow, FirstSelectionWalksThroughEverySettingFromItsDefault) {
  SetupRig rig;
  // Home: Stereo SB16; then rate, port, IRQ, DMA each accepted with Enter.
  rig.keys({kHome, kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
  const auto& s = rig.screens();
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[0].selectedText(), "No Sound");
  EXPECT_EQ(s[1].selectedText(), "Stereo SoundBlaster 16 ASP");
  EXPECT_EQ(s[2].selectedText(), "16000          \xFA");
  EXPECT_EQ(s[3].selectedText(), "Port number 220h");
  EXPECT_EQ(s[4].selectedText(), "IRQ number  7");
  EXPECT_EQ(s[5].selectedText(), "DMA channel  1");
  EXPECT_EQ(s[6].selectedText(), "Run the demo");
  // The main menu does not clear the box: rows below its ten items keep
  // what the DMA menu's closing clearMenuBox left (blanks in 0Fh).
  EXPECT_EQ(s[6].text(7 + 10, 24, 29), std::string(29, ' '));
  EXPECT_EQ(s[6].attribute(7 + 10, 24), 0x0F);
  EXPECT_EQ(configIn(rig), kSb16);
}

TEST(SetupFlow, FirstSelectionOfTheGusSkipsRateAndDma) {
  SetupRig rig;
  rig.keys({kUp, kUp, kEnter, kEnter, kEnter, kEnter});
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
  const auto& s = rig.screens();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[2].selectedText(), "Gravis Ultrasound");
  EXPECT_EQ(s[3].selectedText(), "Port number 240h");
  EXPECT_EQ(s[4].selectedText(), "IRQ number 11");
  EXPECT_EQ(s[5].selectedText(), "Run the demo");
  EXPECT_EQ(configIn(rig), kGus);
}

// Main-menu item numbers.
constexpr int kItemDevice = 4, kItemRate = 5, kItemPort = 6, kItemIrq = 7, kItemDma = 8;

std::vector<Key> toItem(int item) { return std::vector<Key>(size_t(item - 1), kDown); }
// With rate and DMA disabled (Gravis Ultrasound, No Sound) Down skips them.
std::vector<Key> toItemSkippingRate(int item) {
  return std::vector<Key>(size_t(item - (item > kItemRate ? 2 : 1)), kDown);
}

TEST(SetupFlow, SettingsMenusStartOnTheCurrentValueAcceptAndEscChangeNothing) {
  struct Case {
    int item;
    const char* startText;
    int startItem;
  };
  const Case cases[] = {
      {kItemDevice, "Stereo SoundBlaster 16 ASP", 1},
      {kItemRate, "16000          \xFA", 5},
      {kItemPort, "Port number 220h", 3},
      {kItemIrq, "IRQ number  7", 5},
      {kItemDma, "DMA channel  1", 2},
  };
  for (const Case& c : cases) {
    for (const Key& leave : {kEsc, kEnd}) {
      SCOPED_TRACE(std::string(c.startText) + (leave.character ? " Esc" : " Accept"));
      SetupRig rig;
      rig.putConfig(kSb16);
      std::vector<Key> keys = toItem(c.item);
      keys.push_back(kEnter);
      keys.push_back(kDown);  // move away, then leave without choosing
      keys.push_back(leave);
      if (!leave.character) keys.push_back(kEnter);  // Enter on "Accept previous selection"
      keys.push_back(kHome);
      keys.push_back(kEnter);  // Run the demo
      rig.keys(keys);
      EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
      const auto& s = rig.screens();
      ASSERT_GE(s.size(), size_t(c.item + 1));
      EXPECT_EQ(s[size_t(c.item)].selectedText(), c.startText);
      EXPECT_EQ(s[size_t(c.item)].selectedItem(), c.startItem);
      if (!leave.character) {
        EXPECT_EQ(s[size_t(c.item) + 2].selectedText(), "Accept previous selection");
      }
      // Back in the main menu on the item that was chosen last.
      EXPECT_EQ(s[s.size() - 2].selectedItem(), c.item);
      EXPECT_EQ(rig.config(), record(kSb16));
      EXPECT_EQ(rig.keysLeft(), 0u);
    }
  }
}

TEST(SetupFlow, ChangesThroughTheSettingsMenus) {
  SetupRig rig;
  rig.putConfig(kSb16);
  std::vector<Key> keys = toItem(kItemRate);
  keys.insert(keys.end(), {kEnter, kPgDn, kEnter});             // 16000 (item 5) -> 32000 (item 10)
  keys.insert(keys.end(), {kDown, kEnter, kHome, kEnter});      // port 200h
  keys.insert(keys.end(), {kDown, kEnter, kEnd, kUp, kEnter});  // IRQ 15
  keys.insert(keys.end(), {kDown, kEnter, kDown, kDown, kEnter});  // DMA 5
  keys.insert(keys.end(), {kHome, kEnter});
  rig.keys(keys);
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
  EXPECT_EQ(configIn(rig), (SetupConfig{0, 32000, 0x200, 15, 5, 2}));
  const std::string status = rig.screens().back().text(22, 3, 67);
  EXPECT_EQ(status, "Stereo SoundBlaster 16 ASP, Rate = 32000, Port 0200h, IRQ 15, DMA 5");
}

TEST(SetupFlow, DeviceChangesAndTheirResources) {
  struct Case {
    const char* what;
    SetupConfig before;
    const char* blaster;
    std::vector<Key> deviceKeys;  // in the device menu, ending with Enter
    SetupConfig after;
  };
  const Case cases[] = {
      // No Sound -> SoundBlaster without BLASTER: the serial defaults stay.
      {"silent to SB16",
       {7, 16000, 0x2F8, 3, 1, 2},
       nullptr,
       {kHome, kEnter},
       {0, 16000, 0x3F8, 4, 1, 2}},
      // With BLASTER the detection fills them, and the choice stays SB Pro.
      {"silent to Pro with BLASTER",
       {7, 16000, 0x2F8, 3, 1, 2},
       "A240 I10 D3",
       {kHome, kDown, kDown, kEnter},
       {2, 16000, 0x240, 10, 3, 2}},
      // Within the SoundBlaster family nothing is detected again.
      {"SB16 to Plain",
       {0, 22000, 0x260, 5, 3, 1},
       "A220 I7 D1",
       {kDown, kDown, kDown, kDown, kEnter},
       {4, 22000, 0x260, 5, 3, 1}},
      // SoundBlaster -> No Sound: COM1.
      {"SB16 to silent",
       {0, 22000, 0x260, 5, 3, 1},
       nullptr,
       {kEnd, kUp, kEnter},
       {7, 22000, 0x3F8, 4, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupRig rig;
    rig.putConfig(c.before);
    if (c.blaster) rig.dos().setenv("BLASTER", c.blaster);
    std::vector<Key> keys = toItem(kItemDevice);
    keys.push_back(kEnter);
    keys.insert(keys.end(), c.deviceKeys.begin(), c.deviceKeys.end());
    keys.insert(keys.end(), {kHome, kEnter});
    rig.keys(keys);
    EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
    EXPECT_EQ(configIn(rig), c.after);
  }
}

TEST(SetupFlow, SerialPortsSetTheirIrq) {
  struct Case {
    int portItem;  // 1 COM1 ... 4 COM4
    uint16_t port, irq;
    const char* status;
  };
  // From COM2 (IRQ 3): COM1 sets IRQ 4, COM3 and COM4 keep IRQ 3.
  const Case cases[] = {{1, 0x3F8, 4, "No Sound (COM1)"},
                        {3, 0x3E8, 3, "No Sound, Serial Port 03E8h, IRQ 3"},
                        {4, 0x2E8, 3, "No Sound (COM4)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SetupRig rig;
    rig.putConfig({7, 16000, 0x2F8, 3, 1, 2});
    std::vector<Key> keys = toItemSkippingRate(kItemPort);
    keys.push_back(kEnter);
    keys.push_back(kHome);
    for (int i = 1; i < c.portItem; ++i) keys.push_back(kDown);
    keys.insert(keys.end(), {kEnter, kHome, kEnter});
    rig.keys(keys);
    EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
    EXPECT_EQ(configIn(rig), (SetupConfig{7, 16000, c.port, c.irq, 1, 2}));
    EXPECT_EQ(rig.screens().back().text(22, 3, int(std::string(c.status).size())), c.status);
  }
  // COM3 after COM1 keeps IRQ 4 and reads " (COM3)".
  SetupRig rig;
  rig.putConfig({7, 16000, 0x3F8, 4, 1, 2});
  std::vector<Key> keys = toItemSkippingRate(kItemPort);
  keys.insert(keys.end(), {kEnter, kDown, kDown, kEnter, kHome, kEnter});
  rig.keys(keys);
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
  EXPECT_EQ(rig.screens().back().text(22, 3, 15), "No Sound (COM3)");
}

TEST(SetupFlow, MainMenuSkipsDisabledItemsAndWraps) {
  SetupRig rig;
  rig.putConfig(kGus);
  // Down x3 to "Select sound device", Down skips the rate to the port; Down
  // x2 to IRQ and past DMA to the notes; Up from the first item wraps to
  // "Exit to DOS"; PgUp from 10 goes to 5 (disabled) and on back to 4.
  rig.keys({kDown, kDown, kDown, kDown, kDown, kDown, kHome, kUp, kPgUp, kEsc});
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 1);
  std::vector<int> selected;
  for (const Screen& s : rig.screens()) selected.push_back(s.selectedItem());
  EXPECT_EQ(selected, (std::vector<int>{1, 2, 3, 4, 6, 7, 9, 1, 10, 4}));
}

TEST(SetupFlow, ViscosityCycles) {
  SetupRig rig;
  rig.putConfig(kSb16);
  rig.keys({kDown, kDown, kEnter, kEnter, kEnter, kEnter, kHome, kEnter});
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
  std::vector<std::string> lines;
  for (const Screen& s : rig.screens()) {
    std::string line = s.text(23);
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "   Credits/end part: water", "   Credits/end part: water",
                       "   Credits/end part: water", "   Credits/end part: super-fluid Helium",
                       "   Credits/end part: puree", "   Credits/end part: soppa",
                       "   Credits/end part: water", "   Credits/end part: water"}));
  EXPECT_EQ(rig.screens()[4].attribute(23, 3), 0x0E);
  EXPECT_EQ(rig.screens()[4].attribute(23, 79), 0x0A);
  EXPECT_EQ(configIn(rig).viscosity, 2);

  SetupRig seven;
  SetupConfig c = kSb16;
  c.viscosity = 7;
  seven.putConfig(c);
  seven.keys({kDown, kDown, kEnter, kHome, kEnter});
  EXPECT_EQ(seven.run("lumenf.001", "").exec.status, 0);
  EXPECT_EQ(configIn(seven).viscosity, 0);
}

TEST(SetupFlow, SilentModeWarnsAboutAMouseDriver) {
  const std::string warning =
      "You have selected silent mode, but your mouse driver may cause conflicts.\r\n"
      "If you experience any problems, try changing the COM port and IRQ.\r\n"
      " Press any key to continue\r" +
      std::string(46, ' ') + "\r\n";
  for (bool mouse : {false, true}) {
    for (int8_t device : {int8_t(7), int8_t(0)}) {
      SCOPED_TRACE(std::to_string(mouse) + " " + std::to_string(device));
      RigOptions options;
      options.mouse = mouse;
      SetupRig rig(options);
      rig.putConfig({device, 16000, 0x3F8, 4, 1, 2});
      rig.keys({kEnter, charKey('q')});
      EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
      const bool warned = mouse && device == 7;
      EXPECT_EQ(rig.run("lumenf.001", "x").out, kBanner);  // no warning when skipping
      rig.keys({kEnter, charKey('q')});
      const RunResult r = rig.run("lumenf.001", "");
      EXPECT_EQ(r.out, std::string(kBanner) + (warned ? warning : ""));
      EXPECT_EQ(rig.keysLeft(), warned ? 0u : 1u);
    }
  }
}

TEST(SetupFlow, UnwritableDriveCGivesTheTwoLineMessage) {
  RigOptions options;
  options.unwritableDriveC = true;
  for (const char* tail : {"", "x"}) {
    SetupRig rig(options);
    const RunResult r = rig.run("lumenf.001", tail);
    EXPECT_EQ(r.exec.status, 1);
    EXPECT_EQ(r.out, std::string(kBanner) +
                         "\r\nI need 16 Kb of free disk space in the C: drive to run the demo.\r\n"
                         "Reboot during the demo if you feel curious why, but give me that "
                         "space.\r\n");
    EXPECT_TRUE(rig.screens().empty());
  }
}

TEST(SetupFlow, VgaCheckAsksBeforeGoingOn) {
  const std::string question = "\r" + std::string(46, ' ') +
                               "\r\nI think you don't have the required VGA card.\r\n"
                               " Continue anyway? (y/N) ";
  for (char answer : {'n', '\r', 'y', 'Y'}) {
    SCOPED_TRACE(int(answer));
    RigOptions options;
    options.noVga = true;
    SetupRig rig(options);
    rig.putConfig(kSb16);
    rig.keys({charKey(answer), kEnter});
    const RunResult r = rig.run("lumenf.001", "");
    if (answer == 'y' || answer == 'Y') {
      EXPECT_EQ(r.exec.status, 0);
      EXPECT_EQ(r.out, std::string(kBanner) + question);
    } else {
      EXPECT_EQ(r.exec.status, 1);
      EXPECT_EQ(r.out, std::string(kBanner) + question +
                           "\r\nGo buy a cool ET-4000 or something like that.\r\n");
      EXPECT_FALSE(rig.options());
    }
  }
}

TEST(SetupFlow, DamagedConfigurationFilesAreUsedWithoutHarm) {
  std::mt19937 random(11);
  for (size_t size = 0; size <= 10; ++size) {
    SCOPED_TRACE(size);
    SetupRig rig;
    const std::string full = record(kGus);
    SetupRig::put(rig.driveC(), "LUMENF.CFG", full.substr(0, size));
    EXPECT_EQ(rig.run("lumenf.001", "x").exec.status, 0) << "a short file still counts";
    const SetupConfig used =
        decodeConfig(reinterpret_cast<const uint8_t*>(full.data()), size, fallbackConfig());
    EXPECT_EQ(rig.options(), optionsText(used, ModuleOffsets{}));
    EXPECT_EQ(rig.config(), full.substr(0, size)) << "not rewritten when skipping";
  }
  for (int i = 0; i < 40; ++i) {
    SetupRig rig;
    std::string bytes(random() % 40, '\0');
    for (char& c : bytes) c = char(random());
    SetupRig::put(rig.driveC(), "LUMENF.CFG", bytes);
    // Whatever the device code, Esc (first selection when unknown) and Esc
    // (main menu) end the run.
    rig.keys({kEsc, kEsc});
    EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 1);
    EXPECT_EQ(rig.run("lumenf.001", "x").exec.status, 0);
    ASSERT_TRUE(rig.options());
    EXPECT_EQ(rig.options()->substr(rig.options()->size() - 3), "/\r\n");
  }
}

TEST(SetupFlow, ConfigurationIsReplacedWholeWithoutATemporaryLeft) {
  SetupRig rig;
  rig.putConfig(kGus);
  rig.keys({kDown, kDown, kEnter, kHome, kEnter});  // viscosity 2 -> 3
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
  SetupConfig expected = kGus;
  expected.viscosity = 3;
  EXPECT_EQ(rig.config(), record(expected));
  EXPECT_EQ(rig.driveCNames(), (std::vector<std::string>{"LUMENF.CFG", "LUMENF.MXO"}));
}

TEST(SetupFlow, RecordLeftInTheTemporaryFileIsRecovered) {
  // A run that died after removing the old record: the complete new one is
  // used; a partial one is not.
  for (size_t size : {size_t(11), size_t(5), size_t(12)}) {
    SCOPED_TRACE(size);
    SetupRig rig;
    std::string bytes = record(kGus);
    bytes.resize(size, '\0');
    SetupRig::put(rig.driveC(), "LUMENFCF.TMP", bytes);
    rig.keys({kEsc, kEsc});
    const RunResult r = rig.run("lumenf.001", "x");
    if (size == 11) {
      EXPECT_EQ(r.exec.status, 0);
      EXPECT_TRUE(rig.screens().empty());
      EXPECT_EQ(rig.options(), optionsText(kGus, ModuleOffsets{}));
      EXPECT_EQ(rig.config(), record(kGus));
    } else {
      EXPECT_EQ(r.exec.status, 1) << "no configuration: the full setup, left with Esc";
      EXPECT_FALSE(rig.config());
    }
  }
}

TEST(SetupFlow, KeypadDigitsThroughTheBiosWithNumLockOnAndOff) {
  // With NumLock on the keypad gives "2", "3", "7" (Down, PgDn, Home); with
  // it off the same keys give the cursor keys: the same walk either way.
  // Main menu: 4 x Down to the rate; PgDn 16000 -> 32000; Home; Enter runs.
  for (const char* script :
       {"numlock,kp2,kp2,kp2,kp2,kpenter,kp3,enter,kp7,enter",
        "kp2,kp2,kp2,kp2,enter,kp3,kpenter,kp7,enter", "2,2,2,2,enter,3,enter,7,enter"}) {
    SCOPED_TRACE(script);
    RigOptions options;
    options.realKeyboard = true;
    SetupRig rig(options);
    rig.putConfig(kSb16);
    rig.script(script);
    EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
    EXPECT_EQ(configIn(rig), (SetupConfig{0, 32000, 0x220, 7, 1, 2}));
  }
  // A letter whose code is a cursor scan code ("H" is 48h, Up's scan code)
  // does nothing: Enter then runs the demo from the first item.
  RigOptions options;
  options.realKeyboard = true;
  SetupRig rig(options);
  rig.putConfig(kSb16);
  rig.script("+lshift,h,-lshift,p,enter");
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 0);
}

TEST(SetupFlow, NotesFromTheMainMenuAndBack) {
  RigOptions options;
  options.realKeyboard = true;
  SetupRig rig(options);
  rig.putConfig(kSb16);
  std::string nfo;
  for (int i = 1; i <= 200; ++i) nfo += "  note " + std::to_string(i) + "\r\n";
  SetupRig::put(rig.game(), "LUMENF.NFO", nfo);
  // End, Up: "Notes of interest". The viewer's own keys never reach the
  // BIOS: Down and PgDn there, Esc at frame 500 leaves; the last Esc (after
  // the slide back up) leaves the main menu.
  rig.script("end,up,enter,@300:down,@320:pgdn,@500:esc,@800:esc");
  EXPECT_EQ(rig.run("lumenf.001", "").exec.status, 1);
  const auto& s = rig.screens();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[2].selectedText(), "Notes of interest");
  // Back on the menu screen, on the item chosen last, title and lines drawn.
  EXPECT_EQ(s[3].selectedText(), "Notes of interest");
  EXPECT_EQ(s[3].text(2, 29, 19), s[0].text(2, 29, 19));
  EXPECT_EQ(s[3].text(2, 29, 1), "L");
  EXPECT_EQ(s[3].text(22, 3, 26), "Stereo SoundBlaster 16 ASP");
  EXPECT_FALSE(rig.options());
}

}  // namespace
}  // namespace setup::testing
