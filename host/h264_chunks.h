// The raw H.264 streams (Annex B byte streams) of the video's encoders, cut
// at their keyframes and put back in the show's order. Each encoder repeats
// its parameter sets before every keyframe, so a chunk runs from one
// sequence parameter set to the next, and holds whole, closed groups of
// pictures (no B-frames reach across it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct H264Chunk {
  uint64_t offset = 0;  // of the start code before its sequence parameter set
  uint64_t size = 0;
  uint32_t frames = 0;  // pictures begun in it (slices with first_mb_in_slice 0)
};

// The chunks of one stream, in order. False, with a message naming `file`,
// when it cannot be read or has pictures before its first parameter set.
bool readH264Chunks(const std::string& file, std::vector<H264Chunk>& chunks, std::string& error);

// The same, of a stream held in memory (`name` is for messages).
bool scanH264Chunks(const uint8_t* data, size_t size, const std::string& name,
                    std::vector<H264Chunk>& chunks, std::string& error);

// Writes `out`: the whole's chunk g is chunk g / N of parts[g % N]
// (N = parts.size()); there are `frames` frames in chunks of `chunkFrames`,
// the last one possibly shorter. False, with a message, when a part is
// missing a chunk, has one too many, or a chunk does not hold the frames it
// should; `out` is then removed.
bool interleaveH264Chunks(const std::vector<std::string>& parts, uint64_t frames,
                          uint32_t chunkFrames, const std::string& out, std::string& error);

}  // namespace host
