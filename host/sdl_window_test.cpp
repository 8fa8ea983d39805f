// The window's event handling on SDL's display-less driver: key events
// become scan codes, Alt+Enter and F12 stay with the host, focus loss lets
// go of held keys, closing ends the run; pictures that come faster than the
// presenter shows them are dropped and counted, never waited for.
#include "host/sdl_window.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace host {
namespace {

namespace fs = std::filesystem;

// Keeps presses (true) and releases (false) in one list, so a test can compare their order as well
// as their content.
struct Recorder : KeyTarget {
  std::vector<std::pair<bool, KeyCode>> events;
  void press(KeyCode k) override { events.push_back({true, k}); }
  void release(KeyCode k) override { events.push_back({false, k}); }
  bool consumed() const override { return true; }
};

// Puts a made-up key event into SDL's queue, where the presenter thread finds it. Only the fields
// that handleEvents() reads matter, and the result can be checked only after pump().
void key(Uint32 type, SDL_Scancode sc, Uint16 mod = 0, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

struct WindowEvents : ::testing::Test {
  fs::path dir;
  std::unique_ptr<pc::Machine> machine;
  SdlWindow window;
  Recorder keys;
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The process id keeps test processes running at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("lumenf-sdlwin-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    for (const char* sub : {"game", "user", "c", "shots"}) fs::create_directories(dir / sub);
    pc::MachineConfig config;
    config.folders = {(dir / "game").string(), (dir / "user").string(), (dir / "c").string()};
    machine = std::make_unique<pc::Machine>(config);
    std::string error;
    // The driver was asked for by name above, so create() accepts it although it draws nowhere.
    if (!window.open(false, (dir / "shots").string(), error)) {
      GTEST_SKIP() << "SDL has no dummy video driver here: " << error;
    }
  }
  void TearDown() override {
    // Joins the presenter before the machine and the folders it writes screenshots to go away.
    window.close();
    ::unsetenv("SDL_VIDEODRIVER");
    machine.reset();
    fs::remove_all(dir);
  }
};

TEST_F(WindowEvents, KeysBecomeScanCodesAndHostKeysStayWithTheHost) {
  key(SDL_KEYDOWN, SDL_SCANCODE_A);
  key(SDL_KEYDOWN, SDL_SCANCODE_A, 0, 1);  // host auto-repeat: the PC repeats itself
  key(SDL_KEYUP, SDL_SCANCODE_A);
  key(SDL_KEYDOWN, SDL_SCANCODE_LALT);
  key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);  // fullscreen toggle
  key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
  key(SDL_KEYUP, SDL_SCANCODE_LALT);
  key(SDL_KEYDOWN, SDL_SCANCODE_F12);  // screenshot, no frame yet: nothing
  key(SDL_KEYUP, SDL_SCANCODE_F12);
  key(SDL_KEYDOWN, SDL_SCANCODE_UP);
  key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);  // a plain Enter goes to the PC
  window.pump(*machine, keys);
  using E = std::pair<bool, KeyCode>;
  // A appears once down and once up despite the repeat, and neither the Enter of Alt+Enter nor F12
  // appears at all. The true in the Up key's code marks it as extended.
  std::vector<E> want = {{true, {0x1E, false}},  {false, {0x1E, false}}, {true, {0x38, false}},
                         {false, {0x38, false}}, {true, {0x48, true}},   {true, {0x1C, false}}};
  EXPECT_EQ(keys.events, want);
  // Losing the keyboard lets go of what is held.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  window.pump(*machine, keys);
  // The six earlier events plus releases for Up and the plain Enter, the two keys never let go.
  // Their order follows the sorting of held_, so only the direction is checked.
  ASSERT_EQ(keys.events.size(), 8u);
  EXPECT_FALSE(keys.events[6].first);
  EXPECT_FALSE(keys.events[7].first);
  EXPECT_FALSE(machine->quitRequested());
  e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  window.pump(*machine, keys);
  EXPECT_TRUE(machine->quitRequested());
}

TEST_F(WindowEvents, F12WritesNumberedScreenshotsOfTheLastFrame) {
  std::vector<uint8_t> pixels(320 * 400), dac(768);
  // Each dot holds its row number, wrapped to a byte: row 300 is stored as 44.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 320);
  // The remainder stays between 0 and 62, within the 6 bits of a DAC value.
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = uint8_t(i % 63);
  pc::FrameInfo info{5, 0, "testpic.exe", 320, 400, pixels.data(), dac.data(), nullptr};
  window.frame(info);
  // A file that already has the first number must be passed over, so the two shots become 0002 and
  // 0003.
  std::ofstream(dir / "shots" / "lumenf-shot-0001.png") << "someone else's";
  for (int i = 0; i < 2; ++i) {
    key(SDL_KEYDOWN, SDL_SCANCODE_F12);
    key(SDL_KEYUP, SDL_SCANCODE_F12);
  }
  window.pump(*machine, keys);
  EXPECT_TRUE(keys.events.empty());
  for (const char* name : {"lumenf-shot-0002.png", "lumenf-shot-0003.png"}) {
    SCOPED_TRACE(name);
    FILE* f = std::fopen((dir / "shots" / name).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // libpng's simplified reader expects a zeroed structure with its version filled in.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_stdio(&image, f));
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 400u);
    png_image_free(&image);
    std::fclose(f);
  }
  // Two presses make two files; a third would mean that a key-up or a repeat also took a picture.
  EXPECT_FALSE(fs::exists(dir / "shots" / "lumenf-shot-0004.png"));
}

}  // namespace
}  // namespace host
