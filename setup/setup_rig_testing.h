// A virtual PC for the setup's and launcher's tests: fresh game, user and
// C: folders, the setup and launcher registered, keys handed to int 16h
// reads one by one (with the text screen noted at every read), stdout
// captured, and a frame limit so that a wrong wait cannot hang a test.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/captured_output_testing.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "setup/config.h"
#include "setup/text_screen.h"

namespace setup::testing {

inline constexpr Key kEnter{0x0D, 0x1C};
inline constexpr Key kEsc{0x1B, 0x01};
inline constexpr Key kUp{0, 0x48};
inline constexpr Key kDown{0, 0x50};
inline constexpr Key kHome{0, 0x47};
inline constexpr Key kEnd{0, 0x4F};
inline constexpr Key kPgUp{0, 0x49};
inline constexpr Key kPgDn{0, 0x51};
inline Key charKey(char c) { return {uint8_t(c), 0}; }

// Rows 0-24 of text memory as they were when a key was read.
struct Screen {
  std::vector<uint8_t> cells;  // 4000 bytes
  std::string text(int row, int column = 0, int width = 80) const;
  uint8_t attribute(int row, int column) const;
  // Number (1-13) of the menu item drawn in attribute 1Fh, 0 when none.
  int selectedItem() const;
  std::string selectedText() const;  // its text without blanks at either end
};

struct RunResult {
  pc::ExecResult exec;
  std::string out;  // host stdout (UTF-8)
};

struct RigOptions {
  bool mouse = false;
  bool noVga = false;             // int 10h 1A00h reports no VGA
  bool unwritableDriveC = false;  // C: behind a path that cannot be a folder
  uint64_t frameLimit = 30000;
  // Keys through the keyboard controller and the BIOS (script()) instead
  // of straight to int 16h (keys()); the screens are still noted.
  bool realKeyboard = false;
};

class SetupRig {
 public:
  explicit SetupRig(RigOptions options = {});
  ~SetupRig();
  pc::Machine& machine() { return *machine_; }
  pc::Dos& dos();

  std::filesystem::path game() const { return root_ / "game"; }
  std::filesystem::path user() const { return root_ / "user"; }
  std::filesystem::path driveC() const { return driveC_; }
  static void put(const std::filesystem::path& folder, const std::string& name,
                  const std::string& bytes);
  static std::optional<std::string> get(const std::filesystem::path& folder,
                                        const std::string& name);
  void putConfig(const SetupConfig& config);
  std::optional<std::string> config() const { return get(driveC_, "LUMENF.CFG"); }
  std::optional<std::string> options() const { return get(driveC_, "LUMENF.MXO"); }
  // Every file name in C: (the temporary file of the configuration must
  // never be left behind).
  std::vector<std::string> driveCNames() const;

  // Keys for int 16h function 00h; when they run out the run ends as a
  // headless wait would (HostQuit, status 3).
  void keys(std::vector<Key> keys);
  // A host key script ("numlock,kp2,enter") through the real keyboard.
  void script(const std::string& keyScript);
  const std::vector<Screen>& screens() const { return screens_; }
  size_t keysLeft() const { return keys_.size() - nextKey_; }

  RunResult run(const std::string& program, const std::string& tail);

 private:
  std::filesystem::path root_, driveC_;
  pc::testing::CapturedOutput output_;  // declared first: the machine writes to it
  std::unique_ptr<pc::Machine> machine_;
  struct FrameLimit;
  std::unique_ptr<FrameLimit> frameLimit_;
  std::vector<Key> keys_;
  size_t nextKey_ = 0;
  std::vector<Screen> screens_;
  pc::FarPtr biosKeyboard_, biosVideo_;
  struct ScriptKeys;
  std::unique_ptr<ScriptKeys> scriptKeys_;
  bool noVga_ = false;
};

}  // namespace setup::testing
