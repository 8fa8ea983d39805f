// The generator's modules through the player's own pattern reader: every
// field of a cell comes back as the writer was given it, and the marks of
// each module are read where its timeline puts them.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "content/module_writer.h"
#include "content/music_modules.h"
#include "content/music_timeline.h"
#include "formats/mod_format.h"
#include "player/mod_patterns.h"

namespace player {
namespace {

TEST(GeneratedModules, EveryCellReadsBackAsWritten) {
  struct Case {
    int channels;
    content::ModCell cell;
  };
  // The sample number is split over two nibbles of the cell: 16 (10h) uses only the high one, 15
  // only the low one and 31 (1Fh) both. Note 0 is a real pitch, while -1 means no note.
  const Case cases[] = {
      {4, {.sample = 1, .note = 0, .effect = 0x0C, .param = 0x40}},
      {4, {.sample = 31, .note = 35, .effect = 0x0F, .param = 0xFF}},
      {6, {.sample = 16, .note = 12, .effect = 0x08, .param = 22}},
      {8, {.sample = 15, .note = -1, .effect = 0x0E, .param = 0x88}},
      {8, {.sample = 0, .note = 23, .effect = 0, .param = 0}},
  };
  for (const Case& c : cases) {
    content::ModSong song;
    song.channels = c.channels;
    content::ModPattern pattern(c.channels);
    pattern.at(0, 0) = c.cell;
    // The first and the last cell of the pattern: with a wrong channel count in the offset, the
    // cell at row 63 would be looked for elsewhere.
    pattern.at(63, c.channels - 1) = c.cell;
    song.patterns = {content::ModPattern(c.channels), pattern};
    // Three orders but two patterns: the reader takes the pattern count from the highest number in
    // the order table (1), not from the song's length.
    song.orders = {1, 0, 1};
    const content::Bytes bytes = content::writeMod(song);
    ModPatterns read;
    ASSERT_TRUE(read.parse(bytes.data(), bytes.size())) << c.channels;
    EXPECT_EQ(read.channels(), c.channels);
    EXPECT_EQ(read.patternCount(), 2);
    for (auto [row, channel] : {std::pair{0, 0}, std::pair{63, c.channels - 1}}) {
      const ModEvent e = read.at(1, row, channel);
      EXPECT_EQ(e.sample, c.cell.sample) << int(c.cell.sample);
      // The reader gives periods, not notes, so the expected value goes through the writer's
      // table; no note reads back as period 0.
      EXPECT_EQ(e.period, c.cell.note < 0 ? 0 : content::modPeriod(c.cell.note));
      EXPECT_EQ(e.effect, c.cell.effect);
      EXPECT_EQ(e.param, c.cell.param);
    }
    EXPECT_EQ(read.at(0, 0, 0).period, 0) << "the empty pattern stays empty";
  }
}

TEST(GeneratedModules, TheMarksAreReadWhereTheTimelinePutsThem) {
  struct Case {
    const content::ModuleTimeline& timeline;
    content::Bytes module;
  };
  const Case cases[] = {{content::introTimeline(), content::introModule()},
                        {content::mainTimeline(), content::mainModule()},
                        {content::creditsTimeline(), content::creditsModule()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeline.member);
    ModPatterns read;
    ASSERT_TRUE(read.parse(c.module.data(), c.module.size()));
    const uint8_t* orders = c.module.data() + formats::kModOrdersAt;
    // Sets of (order, row, mark): the same mark in two channels of a row counts once, and the
    // comparison fails for a missing mark as well as for an extra one.
    std::set<std::tuple<int, int, int>> expected, found;
    for (const content::MusicMark& m : c.timeline.marks) expected.insert({m.order, m.row, m.mark});
    // Walks the orders rather than the patterns, since a pattern that is played twice brings its
    // marks at both places in the timeline.
    for (int order = 0; order < c.module[formats::kModOrderCountAt]; ++order)
      for (int row = 0; row < formats::kModRows; ++row)
        for (int ch = 0; ch < read.channels(); ++ch) {
          const ModEvent e = read.at(orders[order], row, ch);
          if (e.effect == formats::kShowMarkEffect) {
            // ModuleEngine drops marks above this limit, so a larger one would be in the module
            // but never reach the show.
            EXPECT_LE(e.param, formats::kShowMaxMark);
            found.insert({order, row, e.param});
          }
        }
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
}  // namespace player
