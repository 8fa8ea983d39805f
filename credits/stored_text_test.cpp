// The shipped credits text as the terminal types it, tick by tick from the
// start of typing: every screen it shows, as a reader sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "credits/credits_fixture_testing.h"
#include "credits/stored_data.h"
#include "credits/terminal.h"

namespace credits {
namespace {

class StoredText : public testing::CreditsFixture {
 protected:
  StoredText() {
    resetLiquid(liquid);
    fillBackground(liquid);
    term.font = storedFont();
    term.stream = storedText();
    term.streamSize = storedTextSize();
  }
  std::string screenText() const {
    std::string out;
    for (int r = 0; r < kTermRows; ++r) {
      std::string row(term.text.begin() + kTermColumns * r,
                      term.text.begin() + kTermColumns * (r + 1));
      row.erase(row.find_last_not_of(' ') + 1);
      out += (r ? "|" : "") + row;
    }
    return out;
  }
  // Types the whole stream, one pass a tick (faster than it asks for), and
  // keeps each screen as it stood just before it was cleared, and the last.
  std::vector<std::string> pages() {
    TerminalScreen s{machine(), liquid, term};
    resetTerminal(s);
    startTyping(s, 150);
    std::vector<std::string> out;
    std::string shown = screenText();
    for (uint32_t tick = 150; tick < 13395; ++tick) {
      typeStep(s, tick);
      std::string now = screenText();
      if (now == "||" && shown != "||") out.push_back(shown);
      shown = now;
    }
    out.push_back(shown);
    return out;
  }
  Liquid liquid;
  Terminal term;
};

TEST_F(StoredText, SaysByeWithAnExclamationMarkAndEndsOnItsLastWords) {
  std::vector<std::string> p = pages();
  ASSERT_GT(p.size(), 20u);
  EXPECT_NE(std::find(p.begin(), p.end(), "|     bye!|"), p.end());
  EXPECT_EQ(p.back(), "bye...||") << "the final screen";
  // No line has a gap inside it: nothing typed lands apart from its words.
  for (const std::string& page : p) {
    size_t start = 0;
    while (start <= page.size()) {
      size_t end = std::min(page.find('|', start), page.size());
      std::string line = page.substr(start, end - start);
      EXPECT_EQ(line.find("  ", line.find_first_not_of(' ')), std::string::npos)
          << "a gap inside \"" << line << "\" of \"" << page << "\"";
      start = end + 1;
    }
  }
}

}  // namespace
}  // namespace credits
