// The morph's set-up: the interlude picture rises into a 400-row screen,
// then the portraits and the blend tables are made ready for the run.
#include <cstring>
#include <string>

#include "formats/palette_format.h"
#include "mainpart/morph.h"
#include "runtime/vga_services.h"

namespace mainpart {

namespace {

// Loads the whole picture into work, which must hold kMorphInterludeBytes. A stop key cuts short
// the scroll alone; the set-up goes on.
void scrollInInterlude(MainPart& part, uint32_t work) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  rt.loadFile("chaos4c2.pix", work, formats::kMorphInterludeBytes);
  rt.loadFile("chaos4c2.pal", part.palette.data(), formats::kPaletteBytes);
  runtime::blackPalette(m);
  runtime::waitRetrace(m);
  runtime::setCellHeight(m, 0);  // 400 rows of 80 bytes
  runtime::clearVideo(m, 0, 32000);
  runtime::putChunky(m, 0, work, 32000);
  // Row 400 is just past the picture, so the palette comes up while the picture is still out of
  // view.
  runtime::setStartAddress(m, 32000);
  runtime::waitRetrace(m);
  runtime::setPalette(m, 0, 256, part.palette.data());
  runtime::waitRetrace(m);
  rt.playerCommand(1);
  rt.pollPlayer(2);
  // v counts thirds of a row and loses about 4% a pass, so the rise slows towards the top: 1200
  // gives row 400, then 1199 * 24 / 25 = 1151 gives row 383.
  int v = 1200;
  do {
    runtime::setStartAddress(m, uint16_t((v / 3) * 80));
    rt.pollPlayer(2);
    runtime::waitRetrace(m);
    if (rt.stopKey != runtime::kStopNone) break;
    v = ((v - 1) * 24) / 25;
  } while (v > 0);
  // A stop key may have left the picture part way up.
  runtime::setStartAddress(m, 0);
  rt.playerCommand(0);
}

// Uses d.work as scratch, so that must be allocated first; n has to be a single digit to fit the
// file names.
void loadPortrait(runtime::Runtime& rt, MainPart::MorphData& d, int n) {
  d.mesh[n] = rt.allocOrPanic(kMorphMeshBytes, "Memory 2 at MORPH_Do");
  d.texture[n] = rt.allocOrPanic(kMorphTextureBytes, "Memory 2 at MORPH_Do");
  d.name[n] = rt.allocOrPanic(kMorphNameBytes, "Memory 2 at MORPH_Do");
  uint8_t* texture = rt.ram(d.texture[n], kMorphTextureBytes);
  std::memset(texture, 0, kMorphTextureBytes);
  std::string nameFile = "NAME_.PIX", portraitFile = "FOTO_.PIX", meshFile = "FOTO_.NET";
  nameFile[4] = portraitFile[4] = meshFile[4] = char('0' + n);

  uint8_t* scratch = rt.ram(d.work, 64000);
  rt.loadFile(nameFile, scratch, kMorphNameBytes);
  uint8_t* panel = rt.ram(d.name[n], kMorphNameBytes);
  // Splits rows of 88 pixels into four planes of 4400 bytes: pixel 5 of row 1 (k = 1, p = 1) goes
  // from 93 to 4400 + 22 + 1 = 4423.
  for (int y = 0; y < 200; ++y)
    for (int k = 0; k < 22; ++k)
      for (int p = 0; p < 4; ++p) panel[p * 4400 + y * 22 + k] = scratch[y * 88 + 4 * k + p];

  rt.loadFile(portraitFile, scratch, formats::kMorphPortraitBytes);
  // Widens the rows from 232 to 256 bytes; column 232 repeats 231, so a sample there still gets a
  // portrait colour.
  for (int y = 199; y >= 0; --y) {
    std::memcpy(texture + y * 256, scratch + y * 232, 232);
    texture[y * 256 + 232] = texture[y * 256 + 231];
  }

  // Zeroed so that a missing file gives every point (-1, -1) and not stack garbage.
  uint8_t file[81] = {};
  rt.loadFile(meshFile, file, 81);
  int32_t points[2 * kMorphPoints];
  readMeshFile(file, points);
  std::memcpy(rt.ram(d.mesh[n], kMorphMeshBytes), points, kMorphMeshBytes);
}

}  // namespace

void morphSetUp(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  MainPart::MorphData& d = part.morph;
  // Marked before the first allocation, so that one release after the run frees all the records.
  d.mark = rt.markMemory();
  rt.timer.stopFrameTimer();
  rt.pollPlayer(3);
  rt.playerCommand(0);
  runtime::setStartAddress(rt.machine, 16000);

  d.palette = rt.allocOrPanic(768, "Memory at MORPH_Do");
  d.work = rt.allocOrPanic(kMorphWorkBytes, "Memory at MORPH_Do");
  for (auto& t : d.tables) t = rt.allocOrPanic(65536, "Memory at MORPH_Do");

  scrollInInterlude(part, d.work);

  rt.loadFile("FOTO0.PAL", d.palette, formats::kPaletteBytes);
  for (int n = 0; n < kMorphPortraits; ++n) loadPortrait(rt, d, n);

  std::array<uint8_t*, 16> tables;
  for (int k = 0; k < 16; ++k) tables[k] = rt.ram(d.tables[k], 65536);
  // A missing or short file means computing the table, which needs the palette loaded above.
  if (rt.loadFile("FOTOS.XPL", tables[15], 65536) != 65536) {
    buildHalfwayTable(rt.ram(d.palette, 768), tables[15]);
    rt.archive.writeWholeFile("FOTOS.XPL", tables[15], 65536);  // a failed write is ignored
  }
  // The portrait loads used this buffer as scratch and left their pixels in it.
  std::memset(rt.ram(d.work, kMorphWorkBytes), 0, kMorphWorkBytes);
  deriveBlendTables(tables);
  d.ready = true;

  rt.playerCommand(1);
  rt.pollPlayer(3);
  rt.timer.startFrameTimer(0);
  rt.pollPlayer(3);
}

}  // namespace mainpart
