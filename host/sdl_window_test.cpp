// The window's event handling on SDL's display-less driver: key events
// become scan codes, the viewer's keys (F1-F12, Pause, Alt+Enter) stay with
// the host, focus loss lets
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

struct Recorder : KeyTarget {
  std::vector<std::pair<bool, KeyCode>> events;
  void press(KeyCode k) override { events.push_back({true, k}); }
  void release(KeyCode k) override { events.push_back({false, k}); }
  bool consumed() const override { return true; }
};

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
    dir = fs::temp_directory_path() / ("lumenf-sdlwin-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    for (const char* sub : {"game", "user", "c", "shots"}) fs::create_directories(dir / sub);
    pc::MachineConfig config;
    config.folders = {(dir / "game").string(), (dir / "user").string(), (dir / "c").string()};
    machine = std::make_unique<pc::Machine>(config);
    std::string error;
    WindowSettings settings;
    settings.width = 960;
    settings.height = 720;
    settings.shotDir = (dir / "shots").string();
    if (!window.open(settings, error)) {
      GTEST_SKIP() << "SDL has no dummy video driver here: " << error;
    }
  }
  void TearDown() override {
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
  std::vector<E> want = {{true, {0x1E, false}},  {false, {0x1E, false}}, {true, {0x38, false}},
                         {false, {0x38, false}}, {true, {0x48, true}},   {true, {0x1C, false}}};
  EXPECT_EQ(keys.events, want);
  // Losing the keyboard lets go of what is held.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  window.pump(*machine, keys);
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

TEST_F(WindowEvents, ViewerKeysAreTakenApartAndNeverReachThePc) {
  const SDL_Scancode viewer[] = {SDL_SCANCODE_PAUSE, SDL_SCANCODE_F3, SDL_SCANCODE_F4,
                                 SDL_SCANCODE_F5,    SDL_SCANCODE_F6, SDL_SCANCODE_F7,
                                 SDL_SCANCODE_F8,    SDL_SCANCODE_F9, SDL_SCANCODE_F10,
                                 SDL_SCANCODE_F1,    SDL_SCANCODE_F11};
  for (SDL_Scancode sc : viewer) {
    key(SDL_KEYDOWN, sc);
    key(SDL_KEYUP, sc);
  }
  key(SDL_KEYDOWN, SDL_SCANCODE_F3, 0, 1);  // auto-repeat of pause: ignored
  key(SDL_KEYDOWN, SDL_SCANCODE_F8, 0, 1);  // auto-repeat of volume: another step
  window.pump(*machine, keys);
  EXPECT_TRUE(keys.events.empty());
  std::vector<ViewerKey> taken;
  EXPECT_TRUE(window.takeViewerKeys(taken));
  using K = ViewerKey;
  std::vector<K> want = {K::Pause,       K::Pause,      K::Mute,     K::Back,
                         K::Forward,     K::VolumeDown, K::VolumeUp, K::PreviousChapter,
                         K::NextChapter, K::VolumeUp};
  EXPECT_EQ(taken, want) << "F1 and F11 are the window's own";
  taken.clear();
  EXPECT_FALSE(window.takeViewerKeys(taken));
}

// The picture as shown: 4:3, the size of the window's picture area, named
// for the chapter and the frame.
TEST_F(WindowEvents, F12WritesThePictureAsShown) {
  std::vector<uint8_t> pixels(320 * 400), dac(768);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i % 320) / 8 + i / 3200);
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = uint8_t(i % 63);
  pc::FrameInfo info{16512, 0, "lumenf.004", 320, 400, pixels.data(), dac.data(), nullptr};
  window.setChapter("planet");
  window.frame(info);
  window.pump(*machine, keys);
  std::ofstream(dir / "shots" / "lumenflare-planet-016512.png") << "someone else's";
  for (int i = 0; i < 2; ++i) {
    key(SDL_KEYDOWN, SDL_SCANCODE_F12);
    key(SDL_KEYUP, SDL_SCANCODE_F12);
  }
  window.pump(*machine, keys);
  EXPECT_TRUE(keys.events.empty());
  ArgbPicture shown = window.shownPicture();
  ASSERT_EQ(shown.width, 960);
  ASSERT_EQ(shown.height, 720);
  for (const char* name : {"lumenflare-planet-016512-2.png", "lumenflare-planet-016512-3.png"}) {
    SCOPED_TRACE(name);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "shots" / name).c_str()));
    image.format = PNG_FORMAT_BGRA;
    ASSERT_EQ(image.width, 960u);
    ASSERT_EQ(image.height, 720u);
    std::vector<uint32_t> read(size_t(image.width) * image.height);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    EXPECT_EQ(read, shown.pixels);
  }
  EXPECT_FALSE(fs::exists(dir / "shots" / "lumenflare-planet-016512-4.png"));
}

}  // namespace
}  // namespace host
