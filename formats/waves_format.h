// The waves' two tables. WAVHS.DAT: 64 frames of a ripple's cycle, each 128
// heights (one per ring, from the centre outward) about the rest level 100.
// WAVMAP.DAT: the ring of every sample of one quarter of the lava band, 32
// rows (from the band's middle row outward) of 160 columns (from the
// screen's middle column outward); the effect mirrors it into the other
// three quarters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace formats {

constexpr uint32_t kWavesFrames = 64;
constexpr uint32_t kWavesRings = 128;
constexpr uint32_t kWavesHeightBytes = kWavesFrames * kWavesRings;
constexpr uint8_t kWavesRestLevel = 100;

constexpr uint32_t kWavesMapRows = 32;
constexpr uint32_t kWavesMapColumns = 160;
constexpr uint32_t kWavesMapBytes = kWavesMapRows * kWavesMapColumns;

constexpr uint32_t wavesHeightIndex(uint32_t frame, uint32_t ring) {
  return frame * kWavesRings + ring;
}
constexpr uint32_t wavesMapIndex(uint32_t row, uint32_t column) {
  return row * kWavesMapColumns + column;
}

// Empty when the bytes are a whole table of their kind; otherwise what is
// wrong. A ring beyond the last one would wrap round to the centre.
std::string checkWavesHeights(const uint8_t* data, size_t size);
std::string checkWavesMap(const uint8_t* data, size_t size);

}  // namespace formats
