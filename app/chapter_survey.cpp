/*
 * Finds the show's chapters by running it once in a headless machine and keeps the result in a
 * cache file. Frames and trace lines flow from the machine through Surveyor into its tracker,
 * whose table is read once the program has ended. The cached lookup and the survey both take their
 * file name from chapterCachePath, so what one stores the other finds. A failure to store the
 * table does not fail the survey.
 */
#include "app/chapter_survey.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/autoplay.h"
#include "app/folders.h"
#include "app/programs.h"
#include "host/fnv_hash.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace app {
namespace {
namespace fs = std::filesystem;

// Folds the file into the hash passed in, so calls can be chained over several files. On false the
// hash may already hold part of the file and must be dropped.
bool hashFile(const fs::path& path, uint64_t& hash) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read is usually short, so gcount gives the length: 70000 bytes arrive as 65536 and
    // then 4464.
    hash = host::fnv1a64(reinterpret_cast<const uint8_t*>(buffer), size_t(in.gcount()), hash);
  }
  // A read error also ends the loop; only reaching the end of the file counts as success.
  return in.eof();
}

std::string cacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "lumenflare").string();
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return (fs::path(home) / ".cache" / "lumenflare").string();
  return {};
}

// Collects the chapters of the run it is attached to.
class Surveyor : public pc::FrameSink, public pc::TraceSink {
 public:
  void frame(const pc::FrameInfo& info) override { tracker.frame(info); }
  bool needsPixels() const override { return false; }  // frame numbers and times only
  void line(const std::string& json) override { tracker.traceLine(json); }
  host::ChapterTracker tracker;
};

// Scratch user and C: folders, removed again.
struct ScratchFolders {
  ScratchFolders() {
    // mkdtemp writes the real name over the X's in place. root stays empty on failure, which the
    // survey tests and the destructor relies on.
    std::string pattern = (fs::temp_directory_path() / "lumenf-survey-XXXXXX").string();
    if (::mkdtemp(pattern.data())) root = pattern;
  }
  ~ScratchFolders() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  std::string root;
};

// The programs' standard output (a copy of their text screen) is not the
// survey's business: stdout goes to /dev/null while it runs.
struct QuietStdout {
  QuietStdout() {
    // Text buffered before the switch still belongs to the real stdout, so it goes out first.
    std::fflush(stdout);
    saved = ::dup(1);
    int null = ::open("/dev/null", O_WRONLY);
    // Without a saved copy stdout could not be restored, so it is then left alone.
    if (saved >= 0 && null >= 0) ::dup2(null, 1);
    if (null >= 0) ::close(null);
  }
  ~QuietStdout() {
    // Flushed while descriptor 1 still leads to /dev/null; otherwise leftover program output would
    // appear after the restore.
    std::fflush(stdout);
    if (saved >= 0) {
      ::dup2(saved, 1);
      ::close(saved);
    }
  }
  int saved = -1;
};

}  // namespace

// One hash runs through lumenf.exe and then the running binary, so a change in either gives a new
// file name. Also empty when either file cannot be read.
std::string chapterCachePath(const std::string& gameFolder) {
  std::string folder = cacheFolder();
  if (folder.empty()) return {};
  uint64_t hash = host::kFnvOffset;
  if (!hashFile(fs::path(gameFolder) / "lumenf.exe", hash)) return {};
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !hashFile(exe, hash)) return {};
  return (fs::path(folder) / ("chapters-" + host::hex64(hash) + ".tsv")).string();
}

bool cachedShowChapters(const std::string& gameFolder, host::ChapterTable& out) {
  std::string path = chapterCachePath(gameFolder);
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  return host::parseChapterTable(text, out, error) && !out.chapters.empty();
}

bool surveyShowChapters(const std::string& gameFolder, host::ChapterTable& out,
                        std::string& error) {
  // Declared before the machine and so destroyed after it: the folders outlive the run that uses
  // them.
  ScratchFolders scratch;
  if (scratch.root.empty()) {
    error = "cannot create a scratch folder for the chapter survey";
    return false;
  }
  pc::DosFolders folders;
  folders.game = gameFolder;
  folders.user = scratch.root + "/user";
  folders.driveC = scratch.root + "/c";
  std::string warning, tail, notice;
  if (!resolveFolders(folders, error, warning) ||
      !prepareAutoplay(folders.driveC, tail, error, notice))
    return false;
  pc::MachineConfig config;
  config.headless = true;
  config.folders = folders;
  pc::Machine machine(config);
  registerShowPrograms(machine.dos());
  Surveyor surveyor;
  machine.setFrameSink(&surveyor);
  machine.setTraceSink(&surveyor);
  QuietStdout quiet;
  try {
    pc::ExecResult result = machine.dos().exec("lumenf.exe", tail);
    if (result.error) {
      error =
          "the chapter survey cannot start lumenf.exe: DOS error " + std::to_string(result.error);
      return false;
    }
  } catch (const pc::HostQuit& quit) {
    error = "the chapter survey stopped: " + (quit.message.empty() ? "quit" : quit.message);
    return false;
  } catch (const pc::ProgramExit&) {
  }
  // Reached after a normal return and after ProgramExit alike; a DOS error or HostQuit has already
  // returned false.
  out = surveyor.tracker.table();
  if (out.chapters.empty()) {
    error = "the show ran without any chapter (is the game folder " + gameFolder + " built?)";
    return false;
  }
  // Into the cache through a temporary file: a reader never sees half a table.
  std::string path = chapterCachePath(gameFolder);
  if (!path.empty()) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
      std::ofstream file(temp, std::ios::binary | std::ios::trunc);
      file << host::formatChapterTable(out);
      // Closing first brings out errors of the final flush. Once a failed temp file is removed,
      // the rename fails too and an older cache file stays.
      file.close();
      if (!file) fs::remove(temp, ec);
    }
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
  }
  return true;
}

}  // namespace app
