// The real-time morph's data: eight portraits of different people
// (FOTOk.PIX, 232x200) with their meshes of 40 feature points (FOTOk.NET),
// their name panels (NAMEk.PIX, 88x200), the shared photo palette
// (FOTO0.PAL), its half-way table (FOTOS.XPL) and the 320x400 interlude
// picture shown while the morph gets ready (CHAOS4C2.PIX / .PAL).
#pragma once

#include <array>

#include "content/image_canvas.h"
#include "content/registry.h"
#include "formats/morph_format.h"

namespace content {

constexpr int kMorphPeople = formats::kMorphPortraits;

// A portrait and its 40 mesh points (x 0 ... 232, y 0 ... 200).
struct MorphPortrait {
  Canvas picture{232, 200};
  std::array<Point, 40> mesh{};
};

MorphPortrait paintMorphPortrait(int person);
Canvas paintMorphName(int person);
Canvas paintMorphInterlude();
// The 81-byte mesh file: the count 40, then x + 1 and y + 1 of each point.
Bytes morphMeshFile(const std::array<Point, 40>& mesh);
void addMorph(Registry& registry);

}  // namespace content
