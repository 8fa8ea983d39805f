/*
 * Checks start point parsing, clock text, the chapter tracker, the table's two text forms, and
 * seeking by frame and by key script. The tracker and seeker tests replay a small run by hand:
 * trace lines first, then the frame that follows them, which is the order the tracker depends on.
 * Frame times come from frameAt, so expected times can be worked out from frame numbers.
 */
#include "host/chapters.h"

#include <gtest/gtest.h>

#include "host/seeking.h"

namespace host {
namespace {

TEST(StartPoint, ParsesChaptersTimesAndFrames) {
  struct Case {
    const char* text;
    StartPoint::Kind kind;
    const char* chapter;
    pc::Time time;
    uint64_t frame;
  };
  using K = StartPoint::Kind;
  // Members that a form does not use are expected at their defaults, since parseStartPoint resets
  // its output first. "0:05.5" is 0 minutes and 5.5 s, so 5500 ms.
  const Case cases[] = {
      {"planet", K::Chapter, "planet", 0, 0},
      {"Rubber Figures", K::Chapter, "rubber-figures", 0, 0},
      {"main:9", K::Chapter, "main:9", 0, 0},
      {"credits", K::Chapter, "credits", 0, 0},
      {"4:30", K::Time, "", 270 * pc::kSecond, 0},
      {"0:05.5", K::Time, "", 5500 * pc::kMillisecond, 0},
      {"1:02:03", K::Time, "", 3723 * pc::kSecond, 0},
      {"95", K::Time, "", 95 * pc::kSecond, 0},
      {"frame:16101", K::Frame, "", 0, 16101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartPoint p;
    std::string error;
    ASSERT_TRUE(parseStartPoint(c.text, p, error)) << error;
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.chapter, c.chapter);
    EXPECT_EQ(p.time, c.time);
    EXPECT_EQ(p.frame, c.frame);
    EXPECT_EQ(p.text, c.text);
  }
}

// Each text breaks a different rule or edge: "main:13" is past the last slot, "4:60" has too many
// seconds, "1:2:3:4" has four fields, "0:05.1234567" has seven decimals, and "-5" starts with no
// digit and so is looked up as a name.
TEST(StartPoint, RefusesWhatIsNoChapterOrTime) {
  for (const char* bad : {"", "plnet", "main:13", "4:60", "4:", ":30", "1:2:3:4", "4:30x",
                          "frame:", "frame:x", "0:05.1234567", "-5"}) {
    SCOPED_TRACE(bad);
    StartPoint p;
    std::string error;
    EXPECT_FALSE(parseStartPoint(bad, p, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(StartPoint, PartNamesMeanTheirFirstSlot) {
  StartPoint p;
  std::string error;
  ASSERT_TRUE(parseStartPoint("main", p, error));
  // "main" is neither this chapter's key nor its alias; it matches through the rule for a part's
  // first slot.
  EXPECT_TRUE(p.names({"melt", "main:1", "melt", 0, 0}));
  EXPECT_FALSE(p.names({"dots", "main:2", "dots", 0, 0}));
  ASSERT_TRUE(parseStartPoint("intro", p, error));
  EXPECT_TRUE(p.names({"title-water", "intro:1", "title water", 0, 0}));
}

TEST(ClockText, MinutesAndSecondsThenHours) {
  EXPECT_EQ(clockText(0), "0:00");
  // 555.999 s must show as 9:15, not 9:16, because the fraction is cut off.
  EXPECT_EQ(clockText(555 * pc::kSecond + 999 * pc::kMillisecond), "9:15");
  EXPECT_EQ(clockText(3723 * pc::kSecond), "1:02:03");
  EXPECT_EQ(clockText(-5), "0:00");
}

// Frames are 14 ms apart, starting at 0, so frame 3 is at 42 ms.
pc::FrameInfo frameAt(uint64_t n) {
  pc::FrameInfo info;
  info.number = n;
  info.time = pc::Time(n) * 14 * pc::kMillisecond;
  return info;
}

// A run's trace as the machine writes it: programs start and exit, slots begin.
TEST(ChapterTracker, ChaptersBeginWithTheFrameAfterTheirEvent) {
  ChapterTracker t;
  t.traceLine(R"({"frame":0,"t_us":5,"event":"start","program":"lumenf.exe","args":"x"})");
  t.traceLine(R"({"frame":0,"t_us":6,"event":"start","program":"lumenf.001","args":"x"})");
  t.traceLine(R"({"frame":0,"t_us":30,"event":"exit","program":"lumenf.001","status":0})");
  // lumenf.002 is in no part: it joins the running programs but begins no chapter.
  t.traceLine(
      R"({"frame":0,"t_us":31,"event":"start","program":"lumenf.002","args":"@c:\\lumenf.mxo"})");
  // This program's chapters are its slots, so its start alone queues nothing.
  t.traceLine(R"({"frame":0,"t_us":60,"event":"start","program":"lumenf.003","args":""})");
  // Launcher and setup are only queued so far; frame 0 below puts both in the table.
  EXPECT_EQ(t.current(), nullptr);
  t.frame(frameAt(0));
  t.traceLine(R"({"frame":0,"t_us":27384,"event":"slot","number":1,"name":"title water"})");
  t.frame(frameAt(1));
  // An event the tracker does not follow; frame 2 therefore begins no chapter.
  t.traceLine(R"({"frame":1,"t_us":28000,"event":"command","n":2})");
  t.frame(frameAt(2));
  t.traceLine(R"({"frame":2,"t_us":29000,"event":"exit","program":"lumenf.003","status":0})");
  t.traceLine(R"({"frame":2,"t_us":29001,"event":"start","program":"lumenf.004","args":""})");
  t.traceLine(R"({"frame":2,"t_us":29002,"event":"slot","number":9,"name":"planet"})");
  const Chapter* begun = t.frame(frameAt(3));
  ASSERT_NE(begun, nullptr);
  EXPECT_EQ(begun->key, "planet");
  t.traceLine(R"({"frame":3,"t_us":50000,"event":"exit","program":"lumenf.004","status":0})");
  t.traceLine(R"({"frame":3,"t_us":50001,"event":"start","program":"lumenf.005","args":"2"})");
  t.frame(frameAt(4));
  // Nothing is queued, so the result is null, yet the end still moves: to 6 frames and 5 * 14 = 70
  // ms.
  EXPECT_EQ(t.frame(frameAt(5)), nullptr);
  const ChapterTable want = {{{"launcher", "", "launcher", 0, 0},
                              {"setup", "", "setup", 0, 0},
                              {"title-water", "intro:1", "title water", 1, 14 * pc::kMillisecond},
                              {"planet", "main:9", "planet", 3, 42 * pc::kMillisecond},
                              {"credits", "", "credits", 4, 56 * pc::kMillisecond}},
                             6,
                             70 * pc::kMillisecond};
  EXPECT_EQ(t.table(), want);
  // Frame 2 lies between the starts at 1 and 3, so it belongs to the earlier chapter.
  EXPECT_EQ(t.chapterAt(2)->key, "title-water");
  EXPECT_EQ(t.chapterAt(3)->key, "planet");
  EXPECT_EQ(t.part(), "credits");
}

TEST(ChapterTable, TextRoundTripsAndBadTextIsRefused) {
  // The times are whole microseconds, which the equality after the round trip needs. One alias is
  // empty, to cover the "-" form.
  const ChapterTable table = {{{"title-water", "intro:1", "title water", 2, 27384000},
                               {"credits", "", "credits", 20022, 285675211000}},
                              38932,
                              555485012000};
  std::string text = formatChapterTable(table);
  ChapterTable back;
  std::string error;
  ASSERT_TRUE(parseChapterTable(text, back, error)) << error;
  EXPECT_EQ(back, table);
  // In order: no text at all, a different first line, a missing end line, text after the end line,
  // and a row whose frame is no number.
  for (const std::string& bad :
       {std::string(), std::string("lumenflare chapters 2\n"), text.substr(0, text.size() - 20),
        text + "more\n", std::string("lumenflare chapters 1\nx\t1\tname\t-\ttitle\nend\t1\t1\n")}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseChapterTable(bad, back, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ChapterTable, ListShowsStartTimesNamesAndAliases) {
  // 252 s is 4:12 and 555 s is 9:15. The expected text also fixes the column widths, 7 for the
  // time and 24 for the key.
  const ChapterTable table = {
      {{"landscape", "main:4", "landscape", 6020, 252 * pc::kSecond}}, 38932, 555 * pc::kSecond};
  EXPECT_EQ(chapterListText(table),
            "   4:12  landscape                main:4\n"
            "   9:15  end                      38932 frames\n");
}

TEST(Seeker, EndsAtTheTargetFrame) {
  ChapterTracker t;
  Seeker s;
  StartPoint p;
  std::string error;
  ASSERT_TRUE(parseStartPoint("planet", p, error));
  s.seekTo(p);
  // The tracker gets the frame before the seeker is asked, so a chapter that begins with this
  // frame is already in the table.
  t.frame(frameAt(0));
  EXPECT_FALSE(s.reached(frameAt(0), t.table()));
  t.traceLine(R"({"frame":0,"event":"start","program":"lumenf.004"})");
  t.traceLine(R"({"frame":0,"event":"slot","number":8,"name":"rubber figures"})");
  t.frame(frameAt(1));
  // Slot 8 has begun, but the target is slot 9, so the seek goes on.
  EXPECT_FALSE(s.reached(frameAt(1), t.table()));
  t.traceLine(R"({"frame":1,"event":"slot","number":9,"name":"planet"})");
  t.frame(frameAt(2));
  EXPECT_TRUE(s.reached(frameAt(2), t.table()));
  EXPECT_FALSE(s.active());

  // 30 ms falls between frames 2 and 3, at 28 and 42 ms; the seek ends at the first frame past the
  // target.
  ASSERT_TRUE(parseStartPoint("0:00.030", p, error));
  s.seekTo(p);
  EXPECT_FALSE(s.reached(frameAt(2), t.table()));  // 28 ms
  EXPECT_TRUE(s.reached(frameAt(3), t.table()));   // 42 ms

  // Set by hand because parseStartPoint has no text form for this kind.
  p = {};
  p.kind = StartPoint::Kind::NextChapter;
  s.seekTo(p);
  t.frame(frameAt(4));
  // Chapters already in the table do not count; the seek waits for one that begins after it was
  // asked for.
  EXPECT_FALSE(s.reached(frameAt(4), t.table()));
  t.traceLine(R"({"frame":4,"event":"slot","number":10,"name":"morph and waves set-up"})");
  t.frame(frameAt(5));
  EXPECT_TRUE(s.reached(frameAt(5), t.table()));
}

TEST(Seeker, ABackSeekReplaysTheScriptAndTheKeysTypedBeforeItsTarget) {
  std::vector<KeyItem> items;
  std::string error;
  ASSERT_TRUE(parseKeyScript("enter,@10:+space,@12:-space,@20:+a,@40:-a,@50:b", items, error))
      << error;
  // "@40:-a" and "@50:b" lie past frame 30 and are dropped; "enter", which names no frame, stays.
  std::vector<KeyItem> kept = keysBefore(items, 30);
  std::vector<std::string> texts;
  for (const KeyItem& k : kept) texts.push_back(k.text);
  // "a" was still down at frame 30: it is let go there.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"enter", "@10:+space", "@12:-space", "@20:+a", "@30:-a"}));
}

}  // namespace
}  // namespace host
