// The stored title screen and the scroll table of its transitions.
#include "setup/text_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "pc/vga/vga.h"

namespace setup {
namespace {

TEST(ScrollTable, SixtySixPositionsSlowingDown) {
  const std::vector<int> t = buildScrollTable();
  ASSERT_EQ(t.size(), 66u);
  // The first entry and five steps of 0 give six times 400. Then come five steps of 1, down to
  // 395, and the steps of 2 begin.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(t[k], 400);
  const std::vector<int> next = {399, 398, 397, 396, 395, 393, 391};
  for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(t[6 + i], next[i]);
  // The last steps are 12 each, from 46 down to 10.
  EXPECT_EQ(t[62], 46);
  EXPECT_EQ(t[63], 34);
  EXPECT_EQ(t[64], 22);
  EXPECT_EQ(t[65], 10);
}

TEST(TitleScreen, Layout) {
  const auto& s = titleScreen();
  auto ch = [&](int row, int col) { return s[row * 160 + col * 2]; };
  auto at = [&](int row, int col) { return s[row * 160 + col * 2 + 1]; };
  EXPECT_EQ(ch(0, 0), ' ');
  EXPECT_EQ(at(0, 0), 0x02);
  EXPECT_EQ(ch(1, 30), 0xC4);
  EXPECT_EQ(ch(1, 33), 0xCD);
  EXPECT_EQ(ch(1, 43), 0xCD);
  EXPECT_EQ(ch(1, 46), 0xC4);
  EXPECT_EQ(ch(1, 47), ' ');
  EXPECT_EQ(ch(2, 23), 0xC4);
  // The blank between the line that ends at column 27 and the name that starts at 29.
  EXPECT_EQ(ch(2, 28), ' ');
  std::string name;
  // Nineteen cells: ten letters and the nine dots between them.
  for (int c = 29; c <= 47; ++c) {
    name += char(ch(2, c));
    EXPECT_EQ(at(2, c), 0x0E);
  }
  // The literal is split where a letter from A to F follows a dot, because a hex escape would take
  // that letter as one more digit.
  EXPECT_EQ(name,
            "L\xFAU\xFAM\xFA"
            "E\xFAN\xFA"
            "F\xFAL\xFA"
            "A\xFAR\xFA"
            "E");
  EXPECT_EQ(ch(2, 52), 0xC4);
  EXPECT_EQ(ch(3, 46), 0xC4);
  std::string by;
  for (int c = 34; c <= 42; ++c) by += char(ch(4, c));
  EXPECT_EQ(by, "by Orbisk");
  EXPECT_EQ(at(4, 37), 0x0A);
  EXPECT_EQ(at(4, 38), 0x02);
  std::string chosen;
  for (int c = 1; c <= 21; ++c) chosen += char(ch(21, c));
  EXPECT_EQ(chosen, "Chosen configuration:");
}

// setScroll: whole rows through the start address, the scan lines within
// a row through the preset row scan (its other bits kept), one frame a call.
TEST(TextScreen, SetScrollWritesStartAddressAndPresetRowScanOnceAFrame) {
  namespace fs = std::filesystem;
  // The random number keeps test runs that share the temporary folder apart.
  const fs::path root = fs::temp_directory_path() /
                        ("lumenf-text-screen-test-" + std::to_string(std::random_device{}()));
  for (const char* sub : {"game", "user", "c"}) fs::create_directories(root / sub);
  {
    // The inner block ends the machine's life before its folders are removed below.
    pc::MachineConfig config;
    config.folders = {(root / "game").string(), (root / "user").string(), (root / "c").string()};
    pc::Machine machine(config);
    TextScreen screen(machine);
    machine.outb(0x3D4, 0x08);
    machine.outb(0x3D5, 0x60);  // byte panning bits, which the scroll keeps
    screen.setScroll(0);        // into the first retrace
    // 15 is the last scan line of the first row and 16 the first of the next. 2704 is row 169,
    // whose start 13520 (34D0h) needs the high byte of the address too.
    const struct {
      int p;
      uint16_t start;
      uint8_t presetRowScan;
    } cases[] = {{0, 0, 0x60},         {15, 0, 0x6F},        {16, 80, 0x60},
                 {401, 25 * 80, 0x61}, {800, 50 * 80, 0x60}, {2704, 169 * 80, 0x60}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.p);
      // Each call begins in the retrace where the call before it ended, so exactly one frame
      // passes until the next retrace.
      const uint64_t frame = machine.frameNumber();
      screen.setScroll(c.p);
      EXPECT_EQ(machine.frameNumber(), frame + 1);
      EXPECT_TRUE(machine.inb(0x3DA) & 0x08) << "left in the retrace";
      const pc::Vga& vga = machine.vga();
      EXPECT_EQ(vga.crtcRegister(0x0C) << 8 | vga.crtcRegister(0x0D), c.start);
      EXPECT_EQ(vga.crtcRegister(0x08), c.presetRowScan);
    }
  }
  // With the error code, a folder that cannot be removed does not throw and fail the test.
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace setup
