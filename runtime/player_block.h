// What the show programs and the resident music player agree on: the
// multiplex call that finds the player and the layout of its block.
#pragma once

#include <cstdint>

namespace runtime {

// Interrupt 2Fh with these in AX, BX, CX (ES:DI = 0:0) asks for the player;
// it answers AX = 0 and the two reply words in BX, CX, and ES:DI pointing 4
// bytes past a far pointer to the player block.
constexpr uint16_t kPlayerQueryAx = 0x4D58;
constexpr uint16_t kPlayerQueryBx = 0x506C;
constexpr uint16_t kPlayerQueryCx = 0x6179;
constexpr uint16_t kPlayerReplyBx = 0x4C75;  // "Lu"
constexpr uint16_t kPlayerReplyCx = 0x6D66;  // "mf"

// Offsets inside the player block.
constexpr uint32_t kBlockMarks = 0x000;  // u8 x 23, mark k non-zero once passed
constexpr int kMarkCount = 23;
constexpr uint32_t kBlockNoteFlags = 0x100;    // u8 per channel, reader clears
constexpr uint32_t kBlockChannels = 0x120;     // u8 number of channels
constexpr uint32_t kBlockCommand16 = 0x121;    // far ptr, command as a stack word
constexpr uint32_t kBlockTicks = 0x125;        // u32 tick counter
constexpr uint32_t kBlockCommand32 = 0x129;    // far ptr, command in AX
constexpr uint32_t kBlockInstruments = 0x12F;  // u8 at 0x12F + 4*ch
constexpr uint32_t kBlockRow = 0x1AD;          // u8 0..63
constexpr uint32_t kBlockOrder = 0x1AE;        // u8
constexpr uint32_t kBlockJumpRequest = 0x203;  // u8, written 1
constexpr uint32_t kBlockJumpHigh = 0x204;     // u8 target high byte (order)
constexpr uint32_t kBlockJumpLow = 0x205;      // u8 target low byte (row)
constexpr uint32_t kBlockVolume = 0x206;       // u8, 0 silent ... 64 full
constexpr uint32_t kBlockAbort = 0x207;        // u8, written 1
constexpr uint32_t kBlockSize = 0x210;
constexpr uint8_t kFullVolume = 64;

}  // namespace runtime
