/*
 * Finds the folder, builds a free file name and writes the picture as PNG. The three public
 * functions share no state; the path from picturesFolder and screenshotPath is passed on by the
 * caller. Folder lookup falls back step by step to the current directory, while writing reports
 * failure through its error text.
 */
#include "host/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/indexed_png.h"

namespace host {
namespace fs = std::filesystem;

namespace {

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs (only the forms the
// file is written in: an absolute path, or one under $HOME).
std::string userDirsPictures() {
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME; with neither absolute there is no
  // file to read.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fs::path file;
  if (config && config[0] == '/')
    file = fs::path(config) / "user-dirs.dirs";
  else if (home && home[0] == '/')
    file = fs::path(home) / ".config" / "user-dirs.dirs";
  else
    return {};
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The size test makes sure the closing quote is not the opening one: a line ending right after
    // =" is skipped. Commented-out lines fail the prefix test.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME/", 0) == 0) {
      if (!home || home[0] != '/') return {};
      // Dropping five characters removes $HOME but keeps the slash, so "$HOME/Pictures" becomes
      // the home folder plus "/Pictures".
      value = std::string(home) + value.substr(5);
    }
    // The first matching line decides, even when its value is unusable.
    return value.empty() || value[0] != '/' ? std::string() : value;
  }
  return {};
}

}  // namespace

std::string picturesFolder() {
  const char* xdg = std::getenv("XDG_PICTURES_DIR");
  // With an error code is_directory returns false on failure instead of throwing, so an unreadable
  // folder just moves on to the next choice.
  std::error_code ec;
  if (xdg && xdg[0] && fs::is_directory(xdg, ec)) return xdg;
  std::string fromFile = userDirsPictures();
  if (!fromFile.empty() && fs::is_directory(fromFile, ec)) return fromFile;
  return ".";
}

std::string screenshotPath(const std::string& folder, const std::string& chapter, uint64_t frame) {
  char number[24];
  // Padding to six digits makes names sort by frame: 16512 becomes 016512. Longer numbers are
  // printed whole, and 24 bytes hold the longest 64-bit value.
  std::snprintf(number, sizeof number, "%06llu", static_cast<unsigned long long>(frame));
  std::string stem = "lumenflare-" + (chapter.empty() ? "" : chapter + "-") + number;
  fs::path dir(folder.empty() ? "." : folder);
  for (int n = 1;; ++n) {
    fs::path path = dir / (stem + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
    std::error_code ec;
    // A failed check also counts as not existing, which ends the loop; the problem then shows up
    // when the file is written.
    if (!fs::exists(path, ec)) return path.string();
  }
}

bool writeScreenshot(const std::string& path, const ArgbPicture& picture, std::string& error) {
  std::vector<uint8_t> rgb(picture.pixels.size() * 3);
  uint8_t* p = rgb.data();
  // Keeps red, green and blue in that order and drops the top byte: FF102030h becomes 10h, 20h,
  // 30h.
  for (uint32_t c : picture.pixels) {
    *p++ = uint8_t(c >> 16);
    *p++ = uint8_t(c >> 8);
    *p++ = uint8_t(c);
  }
  std::vector<uint8_t> bytes;
  std::string why;
  if (!encodeRgbPng(picture.width, picture.height, rgb.data(), bytes, why)) {
    error = path + ": " + why;
    return false;
  }
  return writeFileBytes(path, bytes, error);
}

}  // namespace host
