/*
 * Checks manPage() on a small made-up help text, whose roff output is compared piece by piece, and
 * on the real helpText(), where only the entries of a chosen set of options are looked for.
 */
#include "app/man_page.h"

#include <gtest/gtest.h>

#include "app/help.h"

namespace app {
namespace {

TEST(ManPage, HeadingsBecomeSectionsAndOptionsTaggedParagraphs) {
  const std::string help =
      "Usage: lumenf [OPTIONS]\n"
      "       lumenf archive list FILE\n"
      "\n"
      "Boots the virtual PC.\n"
      "\n"
      "Chapters\n"
      "  --start WHERE         run without picture up to WHERE\n"
      "                        then play\n"
      "  Plain text with C:\\ in it.\n";
  std::string man = manPage(help, "1.2.3");
  // Searching backwards from position 0 can match only at the very start, where roff needs the
  // title line.
  EXPECT_EQ(man.rfind(".TH LUMENF 1 \"\" \"lumenf 1.2.3\"", 0), 0u) << man;
  EXPECT_NE(man.find(".SH SYNOPSIS\n.nf\nlumenf [OPTIONS]\nlumenf archive list FILE\n.fi\n"),
            std::string::npos)
      << man;
  EXPECT_NE(man.find(".SH DESCRIPTION\nBoots the virtual PC.\n"), std::string::npos) << man;
  EXPECT_NE(man.find(".SH CHAPTERS\n.TP\n.B \\-\\-start WHERE\nrun without picture up to "
                     "WHERE\nthen play\n"),
            std::string::npos)
      << man;
  // The backslash is roff's escape character, so one in the text must come out as \e to be
  // printed.
  EXPECT_NE(man.find("Plain text with C:\\e in it."), std::string::npos) << man;
}

TEST(ManPage, TheRealHelpHasEveryOption) {
  std::string man = manPage(helpText(), "0");
  // Hyphens inside a name are written here as the page has them, escaped, so that the search
  // matches.
  for (const char* option : {"list", "start WHERE", "scale MODE", "window WxH", "fullscreen",
                             "volume PERCENT", "video\\-size WxH", "headless", "record DIR"}) {
    EXPECT_NE(man.find(std::string(".B \\-\\-") + option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace app
