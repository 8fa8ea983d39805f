/*
 * Runs a table of --png values through parse and then asks the result about single frames.
 * Accepted values list frames that must and must not be wanted; refused ones must leave a message
 * and an untouched selection. A separate test covers a selection that was never parsed.
 */
#include <gtest/gtest.h>

#include "host/host.h"

namespace host {
namespace {

struct SelectionCase {
  const char* text;
  bool ok;
  std::vector<uint64_t> wanted;
  std::vector<uint64_t> unwanted;
};

// The two 20-digit rows sit on either side of the 64-bit limit: the maximum is accepted, one more
// is refused.
TEST(PngSelection, ParsesAndSelectsFrames) {
  const SelectionCase cases[] = {
      {"all", true, {0, 1, 99999}, {}},
      {"every:10", true, {0, 10, 20, 1000}, {1, 9, 11, 25}},
      {"every:1", true, {0, 1, 2, 3}, {}},
      {"5", true, {5}, {0, 4, 6}},
      {"1,7,300", true, {1, 7, 300}, {0, 2, 6, 8, 299}},
      {"18446744073709551615", true, {UINT64_MAX}, {0}},
      {"", false, {}, {}},
      {"every:", false, {}, {}},
      {"every:0", false, {}, {}},
      {"every:-3", false, {}, {}},
      {"every:3x", false, {}, {}},
      {"1,,2", false, {}, {}},
      {"1,2,", false, {}, {}},
      {" 1", false, {}, {}},
      {"-1", false, {}, {}},
      {"ALL", false, {}, {}},
      {"18446744073709551616", false, {}, {}},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.text);
    PngSelection sel;
    std::string error;
    EXPECT_EQ(PngSelection::parse(c.text, sel, error), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(sel.kind, PngSelection::Kind::None) << "a failed parse leaves the selection";
      // A refused value has no frames to ask about.
      continue;
    }
    for (uint64_t f : c.wanted) EXPECT_TRUE(sel.wants(f)) << f;
    for (uint64_t f : c.unwanted) EXPECT_FALSE(sel.wants(f)) << f;
  }
}

TEST(PngSelection, DefaultSelectsNothing) {
  PngSelection sel;
  EXPECT_FALSE(sel.wants(0));
  EXPECT_FALSE(sel.wants(1));
}

}  // namespace
}  // namespace host
