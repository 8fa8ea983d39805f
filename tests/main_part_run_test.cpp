// The main part run from the host command as a person would: out of memory
// for its opening picture, and ESC during an effect.
#include <gtest/gtest.h>

#include "tests/lumenf_process.h"

namespace wholerun {
namespace {

#define REQUIRE_LUMENF() \
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)"

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(MainPartRun, TooLittleMemoryEndsWithTheBannerRuleAndEnMemoria) {
  REQUIRE_LUMENF();
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  std::string trace = scratch.path("t.jsonl").string();
  args.insert(args.end(), {"--headless", "--high-memory", "0", "--low-memory", "40000", "--trace",
                           trace, "--program", "lumenf.004"});
  RunResult r = runLumenf(args, scratch);
  EXPECT_EQ(r.status, 1) << r.err;
  std::string rule;
  for (int i = 0; i < 50; ++i) rule += "\u2500";
  EXPECT_NE(r.out.find("Lumenflare kernel panic.... AAAAAAAAAAAARGGGGH!!!!\n\r" + rule +
                       "\n\rEn memoria\n\r"),
            std::string::npos)
      << r.out;
  std::string t = readFile(trace);
  EXPECT_EQ(count(t, "\"event\":\"panic\",\"message\":\"En memoria\""), 1u) << t;
  EXPECT_EQ(count(t, "\"event\":\"slot\""), 0u) << t;
  EXPECT_EQ(count(t, "\"event\":\"exit\",\"program\":\"lumenf.004\",\"status\":1"), 1u) << t;
}

// Without the music player the dots wait for a mark that never comes; ESC
// during them ends the show after them, in text mode.
TEST(MainPartRun, EscDuringTheDotsEndsTheShow) {
  REQUIRE_LUMENF();
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  std::string trace = scratch.path("t.jsonl").string();
  args.insert(args.end(), {"--headless", "--frames", "2000", "--keys", "@400:esc", "--trace", trace,
                           "--program", "lumenf.004"});
  RunResult r = runLumenf(args, scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("No hay fichero"), std::string::npos) << r.out;
  std::string t = readFile(trace);
  EXPECT_EQ(count(t, "\"event\":\"slot\""), 2u) << t;
  EXPECT_NE(t.find("\"number\":2,\"name\":\"dots\""), std::string::npos) << t;
  EXPECT_EQ(count(t, "\"event\":\"exit\",\"program\":\"lumenf.004\",\"status\":0"), 1u) << t;
}

}  // namespace
}  // namespace wholerun
