// Generated members through the format readers the show's side uses: every
// palette of 6-bit levels, the GI4 backgrounds, the figure files with their
// background's palette, the waves' tables and the plasma's remap table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/dots_title.h"
#include "content/intro_titles.h"
#include "content/logo.h"
#include "content/morph.h"
#include "content/planet.h"
#include "content/plasma.h"
#include "content/rubber.h"
#include "content/shatter.h"
#include "content/waves.h"
#include "formats/intro_title_format.h"
#include "formats/morph_format.h"
#include "formats/palette_format.h"
#include "formats/planar_picture_format.h"
#include "formats/planet_map_format.h"
#include "formats/plasma_remap_format.h"
#include "formats/rubber_figure_format.h"
#include "formats/waves_format.h"

namespace content {
namespace {

// The length test comes first because the subtraction would wrap around for a name shorter than
// the tail.
bool endsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The generators whose members these tests read (the landscape's palette is
// read by its own tests, which build the terrain once).
const Registry& generated() {
  // The generators run once, on the first call, and all tests then read the same constant
  // registry, so no test depends on another having run.
  static const Registry r = [] {
    Registry out;
    addLogo(out);
    addIntroTitles(out);
    addDotsTitle(out);
    addOrbLord(out);
    addPlanet(out);
    addPlasma(out);
    addRubber(out);
    addWaves(out);
    addMorph(out);
    return out;
  }();
  return r;
}

// Palettes are picked by file name, so a newly generated .PAL member is covered without a change
// here. The count guards against a loop that matched nothing and so passed without checking a
// single palette.
TEST(GeneratedMembers, EveryPaletteIsWholeWithSixBitLevels) {
  int palettes = 0;
  for (const auto& [name, bytes] : generated().members()) {
    if (!endsWith(name, ".PAL")) continue;
    ++palettes;
    EXPECT_EQ(formats::checkPalette(bytes.data(), bytes.size()), "") << name;
  }
  EXPECT_GT(palettes, 0) << "no palette was generated";
}

TEST(GeneratedMembers, TheIntroTitlesHoldOnlyTheirEightColours) {
  const Registry& r = generated();
  for (const char* name : {"PRESEN00.PIX", "PRESEN01.PIX"}) {
    ASSERT_TRUE(r.has(name)) << name;
    const Bytes& bytes = r.member(name);
    EXPECT_EQ(formats::checkIntroTitle(bytes.data(), bytes.size()), "") << name;
  }
  // The palette may be longer than the titles' colours; only its first kIntroTitleColourBytes are
  // compared. The size assertion has to come first, since std::equal would otherwise read past the
  // end of a short palette.
  for (const char* name : {"PRESEN00.PAL", "PRESEN01.PAL"}) {
    const Bytes& palette = r.member(name);
    ASSERT_GE(palette.size(), formats::kIntroTitleColourBytes) << name;
    EXPECT_TRUE(std::equal(palette.begin(), palette.begin() + formats::kIntroTitleColourBytes,
                           introTitleColours().begin()))
        << name << " starts with the titles' colours";
  }
}

TEST(GeneratedMembers, TheMorphsPicturesHaveTheirSizes) {
  const Registry& r = generated();
  struct Case {
    std::string name;
    uint32_t bytes;
  };
  // One interlude picture, then a portrait and a name picture for each k: k = 3 adds FOTO3.PIX and
  // NAME3.PIX. The digit is a single character, so this naming holds only for k up to 9.
  std::vector<Case> cases = {{"CHAOS4C2.PIX", formats::kMorphInterludeBytes}};
  for (int k = 0; k < formats::kMorphPortraits; ++k) {
    const std::string digit(1, char('0' + k));
    cases.push_back({"FOTO" + digit + ".PIX", formats::kMorphPortraitBytes});
    cases.push_back({"NAME" + digit + ".PIX", formats::kMorphNameBytes});
  }
  for (const Case& c : cases) {
    ASSERT_TRUE(r.has(c.name)) << c.name;
    EXPECT_EQ(r.member(c.name).size(), c.bytes) << c.name;
  }
}

TEST(GeneratedMembers, ThePlanetMapIsWhole) {
  ASSERT_TRUE(generated().has("PL.PIX"));
  EXPECT_EQ(generated().member("PL.PIX").size(), formats::kPlanetMapBytes);
}

// Backgrounds are read on their own first; each figure is then matched with the background it
// belongs to. Only the figures' palettes are compared, not their pixels.
TEST(GeneratedMembers, BackgroundsAndFiguresReadWithTheirPalettes) {
  const Registry& r = generated();
  for (const char* back : {"FBACK.GI4", "DBACK.GI4"}) {
    ASSERT_TRUE(r.has(back)) << back;
    const Bytes& bytes = r.member(back);
    formats::PlanarPicture picture;
    EXPECT_EQ(formats::readPlanarPicture(bytes.data(), bytes.size(), picture), "") << back;
  }
  for (const char* name : {"F0.FIG", "F1.FIG", "F2.FIG", "F3.FIG", "D0.FIG"}) {
    ASSERT_TRUE(r.has(name)) << name;
    const Bytes& bytes = r.member(name);
    formats::RubberFigureFile figure;
    // An assertion rather than an expectation, because the palette and width checks below use what
    // this call fills in.
    ASSERT_EQ(formats::readRubberFigure(bytes.data(), bytes.size(), figure), "") << name;
    // D0.FIG goes with DBACK.GI4 and the four F figures share FBACK.GI4. The comparison starts at
    // the background's first byte, so the palette must open that file.
    const Bytes& back = r.member(std::string(name) == "D0.FIG" ? "DBACK.GI4" : "FBACK.GI4");
    EXPECT_TRUE(std::equal(figure.palette.begin(), figure.palette.end(), back.begin()))
        << name << " carries its background's palette";
    EXPECT_GT(figure.textureWidth, 0u) << name;
  }
}

TEST(GeneratedMembers, TheWavesAndPlasmaTablesPassTheirChecks) {
  const Registry& r = generated();
  struct Case {
    const char* name;
    // The three checkers share one signature, so a function pointer lets a single loop run each
    // table through its own check.
    std::string (*check)(const uint8_t*, size_t);
  };
  for (const Case& c :
       {Case{"WAVHS.DAT", formats::checkWavesHeights}, Case{"WAVMAP.DAT", formats::checkWavesMap},
        Case{"REMAP.DAT", formats::checkRemap}}) {
    ASSERT_TRUE(r.has(c.name)) << c.name;
    const Bytes& bytes = r.member(c.name);
    EXPECT_EQ(c.check(bytes.data(), bytes.size()), "") << c.name;
  }
  // Every frame of the heights swings about the rest level: its mean stays
  // within a few levels of it.
  const Bytes& heights = r.member("WAVHS.DAT");
  // Averages one height per ring in each frame, as a double so the fraction is kept. The tolerance
  // of 3 applies to the mean alone; single heights may lie much farther from the rest level.
  for (uint32_t f = 0; f < formats::kWavesFrames; ++f) {
    int sum = 0;
    for (uint32_t i = 0; i < formats::kWavesRings; ++i)
      sum += heights[formats::wavesHeightIndex(f, i)];
    EXPECT_NEAR(double(sum) / formats::kWavesRings, formats::kWavesRestLevel, 3) << "frame " << f;
  }
  // The map's first entry is the band's middle, its last the farthest corner.
  const Bytes& map = r.member("WAVMAP.DAT");
  // Both ends of the map get some slack: the first entry may be 0 or 1, and the last may fall two
  // short of kWavesRings - 1.
  EXPECT_LE(map[formats::wavesMapIndex(0, 0)], 1);
  EXPECT_GE(map[formats::wavesMapIndex(formats::kWavesMapRows - 1, formats::kWavesMapColumns - 1)],
            formats::kWavesRings - 3);
  // The remap's centre pixel is at distance 0 and the corner far out.
  const Bytes& remap = r.member("REMAP.DAT");
  // Each pixel takes two bytes in rows of 320, and the second byte is the one tested. Row 100,
  // column 160 is pixel 32160, so its byte is at 64321; the top-left corner's is at 1.
  EXPECT_EQ(remap[2 * (100 * 320 + 160) + 1], 0);
  EXPECT_GT(remap[2 * (0 * 320 + 0) + 1], 90);
}

}  // namespace
}  // namespace content
