// The layers point one way: pc <- runtime <- programs <- host/app, with the
// pure formats under all of them and the content generators beside, using
// only the formats. This reads every include of the library code (tests,
// benchmarks, fuzz targets and tool entry points may use more: their
// folder's CMakeLists says what they link) so that a new file is covered
// without an edit here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kPrograms = {"launcher", "setup",    "player",
                                         "intro",    "mainpart", "credits"};

// What each folder's library may include besides itself.
const std::map<std::string, std::set<std::string>>& allowedIncludes() {
  static const std::map<std::string, std::set<std::string>> allowed = [] {
    std::map<std::string, std::set<std::string>> a;
    a["formats"] = {};
    a["pc"] = {"formats"};
    a["runtime"] = {"pc", "formats"};
    for (const std::string& p : kPrograms) a[p] = {"pc", "runtime", "formats"};
    a["host"] = {"pc"};
    a["content"] = {"formats"};
    a["app"] = {"pc", "runtime", "formats", "host"};
    for (const std::string& p : kPrograms) a["app"].insert(p);
    return a;
  }();
  return allowed;
}

fs::path sourceDir() {
  const char* env = std::getenv("LUMENF_SOURCE_DIR");
  return env ? fs::path(env) : fs::path(LUMENF_SOURCE_DIR_FALLBACK);
}

bool isLibraryCode(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::string ext = file.extension().string();
  if (ext != ".cpp" && ext != ".h") return false;
  // Test helpers (player_rig_testing.h, machine_fixture_testing.h) go with the tests.
  if (name.find("_test") != std::string::npos) return false;
  for (const char* tail : {"_bench.cpp", "_fuzz.cpp", "_main.cpp"}) {
    const std::string t = tail;
    if (name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0) {
      return false;
    }
  }
  return true;
}

struct Include {
  fs::path file;
  int line = 0;
  std::string path;
};

std::vector<Include> quotedIncludes(const fs::path& file) {
  static const std::regex pattern(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch m;
    if (std::regex_search(text, m, pattern)) found.push_back({file, line, m[1].str()});
  }
  return found;
}

// The includes of every library file, folder by folder.
std::map<std::string, std::vector<Include>> libraryIncludes() {
  std::map<std::string, std::vector<Include>> byFolder;
  for (const auto& [folder, allowed] : allowedIncludes()) {
    const fs::path dir = sourceDir() / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file() || !isLibraryCode(entry.path())) continue;
      for (Include& inc : quotedIncludes(entry.path())) byFolder[folder].push_back(inc);
    }
  }
  return byFolder;
}

TEST(Layering, EveryFolderOfTheTreeHasItsPlace) {
  ASSERT_TRUE(fs::is_directory(sourceDir() / "pc")) << sourceDir();
  for (const auto& entry : fs::directory_iterator(sourceDir())) {
    if (!entry.is_directory() || !fs::exists(entry.path() / "CMakeLists.txt")) continue;
    const std::string folder = entry.path().filename().string();
    if (folder == "tests" || folder.rfind("build", 0) == 0) continue;
    EXPECT_TRUE(allowedIncludes().count(folder))
        << folder << "/ is a library folder without a place in the layers";
  }
}

TEST(Layering, NoLibraryIncludesAHigherLayer) {
  const auto byFolder = libraryIncludes();
  ASSERT_FALSE(byFolder.empty());
  for (const auto& [folder, includes] : byFolder) {
    const std::set<std::string>& allowed = allowedIncludes().at(folder);
    for (const Include& inc : includes) {
      const size_t slash = inc.path.find('/');
      // Generated tables (*.inc) come from the build folder of the target.
      if (slash == std::string::npos) {
        EXPECT_TRUE(inc.path.ends_with(".inc")) << inc.file << ":" << inc.line << ": \"" << inc.path
                                                << "\": name headers by their folder";
        continue;
      }
      const std::string target = inc.path.substr(0, slash);
      EXPECT_TRUE(target == folder || allowed.count(target))
          << inc.file << ":" << inc.line << ": " << folder << "/ includes \"" << inc.path
          << "\" from a higher or unrelated layer";
    }
  }
}

// The checker itself: a program including the host, the runtime including
// a program and the content generators including the main part are caught.
TEST(Layering, TheRulesRefuseTheKnownWrongDirections) {
  const auto& a = allowedIncludes();
  EXPECT_FALSE(a.at("pc").count("runtime"));
  EXPECT_FALSE(a.at("runtime").count("mainpart"));
  EXPECT_FALSE(a.at("setup").count("content"));
  EXPECT_FALSE(a.at("setup").count("host"));
  EXPECT_FALSE(a.at("content").count("mainpart"));
  EXPECT_FALSE(a.at("content").count("app"));
  EXPECT_FALSE(a.at("app").count("content")) << "no program or host code links the generators";
  for (const std::string& p : kPrograms) {
    for (const std::string& q : kPrograms) EXPECT_FALSE(a.at(p).count(q)) << p << " " << q;
  }
}

}  // namespace
