/*
 * Presses viewer keys on a Viewer that has no audio device and no attached machine, then checks
 * the volume, pause and seek state they leave behind, and the window titles. The viewer and the
 * test share one Seeker and one ChapterTracker, so a forward seek is read back from the seeker,
 * while chapters and frames are fed in by hand. Where both take a frame, the tracker gets it
 * first, because the viewer asks it for the current chapter.
 */
#include "host/viewer.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// A viewer over a window that was never opened: the keys' effects on the
// run, without a display.
struct ViewerKeys : ::testing::Test {
  // The viewer keeps references to these three, so each test builds its Viewer as a local, which
  // is gone before they are.
  SdlWindow window;
  Seeker seeker;
  ChapterTracker chapters;
};

TEST_F(ViewerKeys, VolumeStepsByTenPercentAndMuteSilencesTheDeviceOnly) {
  Viewer v(window, nullptr, seeker, chapters, 50, std::nullopt, {});
  EXPECT_EQ(v.volume(), 50);
  for (int i = 0; i < 3; ++i) v.viewerKey(ViewerKey::VolumeDown);
  EXPECT_EQ(v.volume(), 20);
  // Twelve steps up from 20 would give 140; the clamp stops at 100.
  for (int i = 0; i < 12; ++i) v.viewerKey(ViewerKey::VolumeUp);
  EXPECT_EQ(v.volume(), 100);
  const int16_t sound[] = {1000, -1000, 32767, -32768};
  EXPECT_EQ(v.deviceSound(sound, 4), sound) << "full level passes the samples as they are";
  v.viewerKey(ViewerKey::VolumeDown);
  const int16_t* scaled = v.deviceSound(sound, 4);
  // The division by 100 cuts toward zero: 32767 * 90 / 100 is 29490.3 and gives 29490, -32768
  // gives -29491.
  EXPECT_EQ(std::vector<int16_t>(scaled, scaled + 4),
            (std::vector<int16_t>{900, -900, 29490, -29491}));
  v.viewerKey(ViewerKey::Mute);
  EXPECT_EQ(v.volume(), 0);
  scaled = v.deviceSound(sound, 4);
  EXPECT_EQ(std::vector<int16_t>(scaled, scaled + 4), (std::vector<int16_t>(4, 0)));
  v.viewerKey(ViewerKey::Mute);
  EXPECT_EQ(v.volume(), 90) << "sound on again at the level it had";
  Viewer quiet(window, nullptr, seeker, chapters, 250, std::nullopt, {});
  EXPECT_EQ(quiet.volume(), 100);
}

TEST_F(ViewerKeys, PauseTogglesAndForwardSeeksStartFromTheFrameShown) {
  Viewer v(window, nullptr, seeker, chapters, 100, std::nullopt, {});
  v.viewerKey(ViewerKey::Pause);
  EXPECT_TRUE(v.paused());
  v.viewerKey(ViewerKey::Pause);
  EXPECT_FALSE(v.paused());
  pc::FrameInfo info;
  info.number = 700;
  info.time = 10 * pc::kSecond;
  chapters.frame(info);
  v.frame(info);
  // Paused on purpose, to show that the seek itself lets go of the pause.
  v.viewerKey(ViewerKey::Pause);
  v.viewerKey(ViewerKey::Forward);
  EXPECT_FALSE(v.paused()) << "a seek goes on playing";
  ASSERT_TRUE(seeker.active());
  EXPECT_EQ(seeker.target().kind, StartPoint::Kind::Time);
  EXPECT_EQ(seeker.target().time, 20 * pc::kSecond);
  // The step counts from the running seek's target (20 s), not from the frame shown (10 s).
  v.viewerKey(ViewerKey::Forward);  // pressed again while seeking: further on
  EXPECT_EQ(seeker.target().time, 30 * pc::kSecond);
  v.viewerKey(ViewerKey::Pause);
  EXPECT_FALSE(v.paused()) << "no pause while seeking";
}

TEST_F(ViewerKeys, NoNextChapterAfterTheLast) {
  // The key is refused once the tracker has as many chapters as this table, here two.
  ChapterTable show = {{{"setup", "", "setup", 0, 0}, {"credits", "", "credits", 5, 70}}, 9, 120};
  Viewer v(window, nullptr, seeker, chapters, 100, show, {});
  chapters.traceLine(R"({"event":"start","program":"lumenf.001"})");
  chapters.frame({});
  v.viewerKey(ViewerKey::NextChapter);
  ASSERT_TRUE(seeker.active());
  EXPECT_EQ(seeker.target().kind, StartPoint::Kind::NextChapter);
  // The refusal is tested only while no seek is active, so the first one must end here.
  seeker.cancel();
  chapters.traceLine(R"({"event":"start","program":"lumenf.005"})");
  pc::FrameInfo info;
  info.number = 5;
  chapters.frame(info);
  v.viewerKey(ViewerKey::NextChapter);
  EXPECT_FALSE(seeker.active()) << "credits are the last chapter";
}

TEST(ViewerTitle, NamesTheChapterAndTheTime) {
  Chapter planet{"planet", "main:9", "planet", 16101, 229 * pc::kSecond};
  EXPECT_EQ(Viewer::title(&planet, 229 * pc::kSecond, 555 * pc::kSecond, false),
            "Lumenflare \u2014 planet \u2014 3:49 / 9:15");
  // A total of 0 means the length is unknown, and the " / " part is left out.
  EXPECT_EQ(Viewer::title(&planet, 229 * pc::kSecond, 0, true),
            "Lumenflare \u2014 planet \u2014 3:49 \u2014 paused");
  Chapter setup{"setup", "", "setup", 0, 0};
  EXPECT_EQ(Viewer::title(&setup, 5 * pc::kSecond, 555 * pc::kSecond, false),
            "Lumenflare \u2014 setup");
  EXPECT_EQ(Viewer::title(nullptr, 0, 0, false), "Lumenflare");
}

}  // namespace
}  // namespace host
