// The twelve slots. Each effect's entry procedure is called from its slot;
// a slot whose effect is not there yet does nothing.
#include "mainpart/checkerboards.h"
#include "mainpart/cube.h"
#include "mainpart/dots.h"
#include "mainpart/landscape.h"
#include "mainpart/main_part.h"
#include "mainpart/melt.h"
#include "mainpart/morph.h"
#include "mainpart/planet.h"
#include "mainpart/plasma.h"
#include "mainpart/rubber.h"
#include "mainpart/shatter.h"
#include "mainpart/waves.h"

namespace mainpart {

void slot1Melt(MainPart& part) { screenMelt(part); }

// The shatter picture's load and the dots run back to back, with no stop
// test between them; the load's mark stays taken until the shatter ends.
void slot2DotsAndShatterLoad(MainPart& part) {
  loadShatterPicture(part);
  dotsEffect(part);
}

void slot3Shatter(MainPart& part) { screenShatter(part); }

void slot4Landscape(MainPart& part) { landscape(part); }
void slot5Cube(MainPart& part) { translucentCube(part); }
void slot6Checkerboards(MainPart& part) { checkerboards(part); }
void slot7Plasma(MainPart& part) { chromePlasma(part); }
void slot8RubberFigures(MainPart& part) { rubberFigures(part); }
void slot9Planet(MainPart& part) { planet(part); }
void slot10MorphAndWavesSetUp(MainPart& part) {
  morphSetUp(part);
  wavesSetUp(part);
}
void slot11WavesRun(MainPart& part) { wavesRun(part); }
void slot12MorphRun(MainPart& part) { morphRun(part); }

}  // namespace mainpart
