/*
 * Checks pageCommand and decodeQueryComponent against literal queries. The table test compares the
 * exact arguments, the number of warnings and the deterministic flag, with --start unavailable;
 * the next test makes it available. The last covers whole and broken escapes. Warnings are only
 * counted, so their wording can change freely.
 */
#include "host/web/page_options.h"

#include <gtest/gtest.h>

namespace host::web {
namespace {

using Args = std::vector<std::string>;

struct QueryCase {
  const char* query;
  Args args;
  size_t warnings;
  bool deterministic;
};

// The empty item in "frames=12&&mouse" is skipped without a warning, and "autoplay=no" is the one
// row that yields both an argument and a warning.
TEST(PageOptions, QueryBecomesTheCommandLine) {
  const QueryCase cases[] = {
      {"", {}, 0, false},
      {"?", {}, 0, false},
      {"?autoplay", {"--autoplay"}, 0, false},
      {"autoplay", {"--autoplay"}, 0, false},
      {"?autoplay&deterministic&frames=3000",
       {"--autoplay", "--headless", "--frames", "3000"},
       0,
       true},
      {"?frames=12&&mouse", {"--frames", "12", "--mouse"}, 0, false},
      {"?autoplay=1&smooth=true", {"--autoplay", "--smooth"}, 0, false},
      // Values are separate arguments: a value never becomes an option.
      {"?keys=down,enter", {"--keys", "down,enter"}, 0, false},
      {"?keys=--program%20x", {"--keys", "--program x"}, 0, false},
      {"?args=x", {"--", "x"}, 0, false},
      {"?args=a+b%09c&autoplay", {"--autoplay", "--", "a", "b", "c"}, 0, false},
      // Refused, each with its own warning.
      {"?frames=abc", {}, 1, false},
      {"?frames=-1", {}, 1, false},
      {"?frames=", {}, 1, false},
      {"?keys=", {}, 1, false},
      {"?record=/tmp", {}, 1, false},
      {"?program=lumenf.004", {}, 1, false},
      {"?autoplay=no", {"--autoplay"}, 1, false},
      {"?start=planet", {}, 1, false},  // this build has no --start
  };
  for (const QueryCase& c : cases) {
    // With hasStart false, the start row must end in a warning instead of an argument.
    PageCommand cmd = pageCommand(c.query, false);
    EXPECT_EQ(cmd.args, c.args) << c.query;
    EXPECT_EQ(cmd.warnings.size(), c.warnings) << c.query;
    EXPECT_EQ(cmd.deterministic, c.deterministic) << c.query;
  }
}

TEST(PageOptions, StartIsPassedOnWhereTheCommandLineHasIt) {
  PageCommand cmd = pageCommand("?start=planet&autoplay", true);
  EXPECT_EQ(cmd.args, (Args{"--start", "planet", "--autoplay"}));
  EXPECT_TRUE(cmd.warnings.empty());
  // Without '=' the value is empty, so the option is refused even where it is known.
  EXPECT_EQ(pageCommand("?start", true).warnings.size(), 1u);
}

TEST(PageOptions, DecodingKeepsMalformedEscapes) {
  EXPECT_EQ(decodeQueryComponent("a%2Cb+c"), "a,b c");
  EXPECT_EQ(decodeQueryComponent("%"), "%");
  EXPECT_EQ(decodeQueryComponent("%4"), "%4");
  // The first 'z' is no hex digit, so '%' is copied alone and the rest follows as plain text.
  EXPECT_EQ(decodeQueryComponent("%zz1"), "%zz1");
  EXPECT_EQ(decodeQueryComponent("%41%42"), "AB");
}

}  // namespace
}  // namespace host::web
