/*
 * Checks the composed rows and the written module bytes against the timeline table, then the
 * synthesised instruments by themselves, and last the modules through an external player. One
 * table of songs drives the module tests: it pairs a timeline with the functions that compose the
 * rows and write the bytes, so the mark and duration checks judge a song by the same timeline. The
 * tests share no changing state and can run in any order.
 */
#include "content/music_modules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/music_samples.h"
#include "content/music_timeline.h"

namespace content {
namespace {

struct Song {
  const char* member;
  const ModuleTimeline& timeline;
  std::vector<Section> (*sections)();
  Bytes (*module)();
};

// The timeline references bind to function-local statics built on first call, so this table can be
// filled at start-up.
const Song kSongs[] = {{"NDTIT2.MOD", introTimeline(), introSong, introModule},
                       {"MAIN2.MOD", mainTimeline(), mainSong, mainModule},
                       {"SKMOTION.MOD", creditsTimeline(), creditsSong, creditsModule}};

// Each song fills exactly the rows its orders play, and the written module
// is an 8-channel ProTracker module with the marks on the control channel.
TEST(MusicModules, SongsFillTheirOrdersAndCarryTheirMarks) {
  for (const Song& s : kSongs) {
    auto stream = composeStream(s.sections());
    EXPECT_EQ(int(stream.size()) * kTicksPerRow, streamTicks(s.timeline)) << s.member;
    Bytes mod = s.module();
    // Stops here on a short buffer, because the header reads below would run past its end.
    ASSERT_GT(mod.size(), 1084u);
    EXPECT_EQ(std::string(mod.begin() + 1080, mod.begin() + 1084), "8CHN") << s.member;
    EXPECT_EQ(mod[950], s.timeline.orders.size());
    int patterns = 0;
    // The pattern count is the highest number in the 128-entry order table plus one.
    for (size_t i = 0; i < 128; ++i) patterns = std::max(patterns, int(mod[952 + i]) + 1);
    EXPECT_LE(patterns, 64);
    for (const MusicMark& m : s.timeline.marks) {
      // A mark names an order, so the order table supplies the pattern. With pattern 0 and row 58
      // the last of the 8 channels sits at 1084 + (58 * 8 + 7) * 4 = 2968.
      size_t cell = 1084 + ((size_t(mod[952 + size_t(m.order)]) * 64 + size_t(m.row)) * 8 + 7) * 4;
      EXPECT_EQ(mod[cell + 2] & 0x0F, 0x08) << s.member << " mark " << m.mark;
      EXPECT_EQ(mod[cell + 3], m.mark);
    }
    // Same bytes every time.
    EXPECT_EQ(s.module(), mod) << s.member;
  }
}

// The control channel carries no notes, so its 8xx never pans a voice.
TEST(MusicModules, ControlChannelPlaysNothing) {
  for (const Song& s : kSongs)
    for (const SongRow& row : composeStream(s.sections())) {
      EXPECT_EQ(row[kControlChannel].note, -1) << s.member;
      EXPECT_EQ(row[kControlChannel].effect, 0) << s.member;
    }
}

TEST(MusicModules, InstrumentsAreRealSamples) {
  auto samples = synthesiseInstruments();
  ASSERT_EQ(samples.size(), size_t(kInstrumentCount));
  for (const ModSample& s : samples) {
    EXPECT_GE(s.data.size(), 900u) << s.name;
    // A MOD header holds the length as a 16-bit count of words, hence 2 * 65535.
    EXPECT_LE(s.data.size(), 131070u) << s.name;
    int peak = 0;
    for (int8_t v : s.data) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GE(peak, 100) << s.name << " is normalised";
    if (s.loopLength) {
      // The loop has to end the sample, which makes data.back() the last looped value below.
      EXPECT_EQ(s.loopStart + s.loopLength, s.data.size()) << s.name;
      // A seamless loop: the step across the loop point is like the others.
      int across = std::abs(s.data[s.loopStart] - s.data.back());
      EXPECT_LT(across, 40) << s.name;
    }
  }
  EXPECT_EQ(samples[kKick - 1].name, "kick");
  EXPECT_EQ(samples[kClap - 1].name, "clap");
}

// openmpt123 (Debian) reads each module without complaint and finds the
// whole song.
TEST(MusicModules, OpenMptReadsThem) {
  if (access("/usr/bin/openmpt123", X_OK) != 0) GTEST_SKIP() << "openmpt123 is not installed";
  auto dir = std::filesystem::temp_directory_path() / ("lumenf-mods-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const Song& s : kSongs) {
    auto path = dir / s.member;
    Bytes mod = s.module();
    // The temporary stream closes with this statement, so the file is complete before the player
    // opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(mod.data()), std::streamsize(mod.size()));
    std::string command = "/usr/bin/openmpt123 --info '" + path.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("ProTracker MOD (8CHN)"), std::string::npos) << out;
    // Without the first letter the search matches both "Error" and "error"; 2>&1 above brings in
    // stderr too.
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
    EXPECT_EQ(out.find("arning"), std::string::npos) << out;
    // Duration...: MM:SS.mmm
    size_t d = out.find("Duration...: ");
    ASSERT_NE(d, std::string::npos) << out;
    int minutes = 0;
    double seconds = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + d + 13, "%d:%lf", &minutes, &seconds), 2);
    // The intro has 536 rows, 3216 ticks, so 64.32 s. The tolerance is shorter than one row (0.12
    // s), so a lost row fails.
    EXPECT_NEAR(minutes * 60 + seconds, streamTicks(s.timeline) / 50.0, 0.1) << s.member;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace content
