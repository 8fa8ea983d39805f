/*
 * Settles which host folders a run uses, in a fixed order: the game folder first, then defaults
 * for the user and C: folders, then their creation, and last the comparison with the game folder.
 * The comparison needs folders that exist, so it cannot move ahead of the creation.
 */
#include "app/folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {
namespace fs = std::filesystem;

std::string executableFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path().string();
}

namespace {

// Writes out only on success. HOME=/home/u without XDG_DATA_HOME gives /home/u/.local/share; a
// relative HOME is refused like a missing one.
bool dataHome(std::string& out, std::string& error) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative value.
  if (xdg && xdg[0] == '/') {
    out = xdg;
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    error = "neither XDG_DATA_HOME nor HOME is set: give --user-dir and --drive-c";
    return false;
  }
  out = (fs::path(home) / ".local" / "share").string();
  return true;
}

bool makeFolder(const std::string& folder, const char* what, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The folder's presence decides, not ec: an existing folder passes, a plain file of that name
  // fails.
  if (!fs::is_directory(folder)) {
    error = std::string("cannot create the ") + what + " folder " + folder +
            (ec ? ": " + ec.message() : "");
    return false;
  }
  return true;
}

// Compares the folders themselves, not their spelling, so a symbolic link to the game folder
// counts as the same. An error gives false.
bool sameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

bool resolveFolders(pc::DosFolders& folders, std::string& error, std::string& warning) {
  if (folders.game.empty()) {
    std::string self = executableFolder();
    fs::path bin(self.empty() ? "." : self);
    folders.game = (bin / "game").string();
#ifdef LUMENF_INSTALLED_GAME
    // An installed lumenf: PREFIX/bin/lumenf with PREFIX/share/lumenflare/game.
    fs::path installed = (bin / LUMENF_INSTALLED_GAME).lexically_normal();
    std::error_code ec;
    if (!fs::is_directory(folders.game, ec) && fs::is_directory(installed, ec))
      folders.game = installed.string();
#endif
    // A missing default folder only warns, while a missing folder the caller named is an error.
    if (!fs::is_directory(folders.game))
      warning = "the game folder " + folders.game + " does not exist (build the content first)";
  } else if (!fs::is_directory(folders.game)) {
    error = "the game folder " + folders.game + " (--game-dir) is not a folder";
    return false;
  }
  // With both folders given, the environment is not consulted, so a run without HOME still works.
  if (folders.user.empty() || folders.driveC.empty()) {
    std::string base;
    if (!dataHome(base, error)) return false;
    if (folders.user.empty()) folders.user = (fs::path(base) / "lumenflare" / "user").string();
    if (folders.driveC.empty()) folders.driveC = (fs::path(base) / "lumenflare" / "c").string();
  }
  if (!makeFolder(folders.user, "user", error)) return false;
  if (!makeFolder(folders.driveC, "C:", error)) return false;
  if (sameFolder(folders.user, folders.game) || sameFolder(folders.driveC, folders.game)) {
    error = "the user folder and the C: folder must not be the game folder " + folders.game +
            " (nothing is ever written into the game folder)";
    return false;
  }
  return true;
}

}  // namespace app
