// PNG files of 8-bit RGB images (previews of the generated pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// rgb: width·height·3 bytes, row-major. Returns false (and leaves no partial
// file behind) when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

// A chunky indexed picture with a 6-bit VGA palette, expanded to 8-bit RGB.
std::vector<uint8_t> indexedToRgb(const std::vector<uint8_t>& pixels,
                                  const std::vector<uint8_t>& palette);

}  // namespace content
