/*
 * Builds a throwaway PC around the setup and launcher programs and watches them through two
 * replaced BIOS vectors: int 16h hands out the test's keys and copies the text screen before each
 * key read, and int 10h can hide the VGA. A test fills the folders and sets the keys, calls run(),
 * then looks at the recorded screens, the files and the captured output. Keys and screens belong
 * to the rig, so they carry over from one run() to the next.
 */
#include "setup/setup_rig_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "host/key_script.h"
#include "host/machine_keys.h"
#include "launcher/launcher.h"
#include "setup/setup.h"

namespace setup::testing {

namespace fs = std::filesystem;

// A cell is two bytes, character then attribute, so row 7, column 24 starts at 7 * 160 + 24 * 2 =
// 1168. The width is cut at column 80; the row must be 0 to 24.
std::string Screen::text(int row, int column, int width) const {
  std::string s;
  for (int c = column; c < column + width && c < 80; ++c)
    s += char(cells[size_t(row * 160 + c * 2)]);
  return s;
}

uint8_t Screen::attribute(int row, int column) const {
  return cells[size_t(row * 160 + column * 2 + 1)];
}

// Item n sits on row 6 + n, so rows 7 to 19 are searched; the one cell at column 24 decides, and
// the first match wins.
int Screen::selectedItem() const {
  for (int n = 1; n <= 13; ++n) {
    if (attribute(6 + n, 24) == 0x1F) return n;
  }
  return 0;
}

// Covers columns 24 to 52. A selected row of blanks gives "" too, so only selectedItem() tells
// that nothing is selected.
std::string Screen::selectedText() const {
  const int n = selectedItem();
  if (n == 0) return "";
  std::string s = text(6 + n, 24, 29);
  const size_t first = s.find_first_not_of(' ');
  const size_t last = s.find_last_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

struct SetupRig::FrameLimit : pc::FrameSink {
  pc::Machine* machine = nullptr;
  uint64_t limit = 0;
  void frame(const pc::FrameInfo& info) override {
    if (info.number >= limit) machine->requestQuit(4, "frame limit reached");
  }
};

// The input is built on the target, so the target is declared first and destroyed last.
struct SetupRig::ScriptKeys {
  explicit ScriptKeys(pc::Machine& machine) : target(machine) {}
  host::MachineKeys target;
  std::unique_ptr<host::KeyScriptInput> input;
};

SetupRig::SetupRig(RigOptions options) : noVga_(options.noVga) {
  // Static, so that several rigs in one process draw successive numbers for their folder names.
  static std::mt19937_64 random(std::random_device{}());
  root_ = fs::temp_directory_path() / ("lumenf-setup-test-" + std::to_string(random()));
  fs::create_directories(game());
  fs::create_directories(user());
  driveC_ = root_ / "c";
  if (options.unwritableDriveC) {
    // An ordinary file stands where the parent folder would have to be, so C: cannot be created
    // whatever rights the tests run with.
    put(root_, "notafolder", "x");
    driveC_ = root_ / "notafolder" / "c";
  } else {
    fs::create_directories(driveC_);
  }
  pc::MachineConfig config;
  config.mousePresent = options.mouse;
  config.folders.game = game().string();
  config.folders.user = user().string();
  config.folders.driveC = driveC_.string();
  machine_ = std::make_unique<pc::Machine>(config);
  machine_->setOutputSink(&output_);
  frameLimit_ = std::make_unique<FrameLimit>();
  frameLimit_->machine = machine_.get();
  frameLimit_->limit = options.frameLimit;
  machine_->setFrameSink(frameLimit_.get());

  pc::Dos& dos = machine_->dos();
  dos.registerProgram("lumenf.001", setup::main);
  dos.registerProgram("lumenf.exe", launcher::main);

  // Keys go straight to the programs' int 16h reads, each read noting the
  // screen first; everything else goes on to the BIOS.
  biosKeyboard_ = machine_->getVector(0x16);
  const bool inject = !options.realKeyboard;
  machine_->setVector(0x16, machine_->registerEntry(
                                [this, inject](pc::Regs& r) {
                                  if (r.ah() != 0x00 && r.ah() != 0x10) {
                                    machine_->farCall(biosKeyboard_, r);
                                    return;
                                  }
                                  Screen screen;
                                  screen.cells.resize(4000);
                                  machine_->readBlock(kTextMemory, screen.cells.data(), 4000);
                                  // Stored before a key is looked for, so the screen at which the
                                  // keys ran out is kept too: two keys and a third read leave
                                  // three screens.
                                  screens_.push_back(std::move(screen));
                                  if (!inject) {
                                    machine_->farCall(biosKeyboard_, r);
                                    return;
                                  }
                                  if (nextKey_ >= keys_.size()) {
                                    throw pc::HostQuit{3, "test: no keys left"};
                                  }
                                  r.setAl(keys_[nextKey_].character);
                                  r.setAh(keys_[nextKey_].scanCode);
                                  ++nextKey_;
                                },
                                "test keyboard"));
  biosVideo_ = machine_->getVector(0x10);
  machine_->setVector(0x10, machine_->registerEntry(
                                [this](pc::Regs& r) {
                                  // Saved first because the BIOS returns its answer in AX; BX is
                                  // cleared only after the BIOS has filled it.
                                  const uint16_t function = r.ax();
                                  machine_->farCall(biosVideo_, r);
                                  if (noVga_ && function == 0x1A00) r.setBx(0x0000);
                                },
                                "test video"));
}

// The machine holds plain pointers to the input and the frame sink, which the member order alone
// would destroy before it, so it is detached and reset by hand first.
SetupRig::~SetupRig() {
  if (scriptKeys_) machine_->setInput(nullptr);
  machine_.reset();
  std::error_code ec;
  fs::remove_all(root_, ec);
}

pc::Dos& SetupRig::dos() { return machine_->dos(); }

void SetupRig::put(const fs::path& folder, const std::string& name, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // a program runs.
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::optional<std::string> SetupRig::get(const fs::path& folder, const std::string& name) {
  std::ifstream in(folder / name, std::ios::binary);
  // A missing file gives nullopt, an empty one "".
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void SetupRig::putConfig(const SetupConfig& config) {
  const ConfigRecord r = encodeConfig(config);
  put(driveC_, "LUMENF.CFG", std::string(r.begin(), r.end()));
}

// Sorted because directory order is unspecified. A C: that cannot be opened gives an empty list.
std::vector<std::string> SetupRig::driveCNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(driveC_, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void SetupRig::keys(std::vector<Key> keys) {
  keys_ = std::move(keys);
  nextKey_ = 0;
}

// Needs RigOptions::realKeyboard; without it the int 16h handler answers key reads from keys() and
// never asks the BIOS.
void SetupRig::script(const std::string& keyScript) {
  std::vector<host::KeyItem> items;
  std::string error;
  EXPECT_TRUE(host::parseKeyScript(keyScript, items, error)) << error;
  scriptKeys_ = std::make_unique<ScriptKeys>(*machine_);
  scriptKeys_->input = std::make_unique<host::KeyScriptInput>(items, scriptKeys_->target);
  machine_->setInput(scriptKeys_->input.get());
}

// A HostQuit becomes a result of 0xFFFF and the quit status, 3 when keys() ran out. Output written
// before the quit is still returned.
RunResult SetupRig::run(const std::string& program, const std::string& tail) {
  RunResult result;
  output_.out.clear();
  try {
    result.exec = machine_->dos().exec(program, tail);
  } catch (const pc::HostQuit& quit) {
    result.exec = {0xFFFF, uint16_t(quit.status)};
  }
  result.out = output_.out;
  return result;
}

}  // namespace setup::testing
