// The inner loops of the block stores, many cells a step with the vector
// units the host has (chosen at run time; every level below the host's can
// be asked for, so that tests compare each with the others). Each does the
// leading part it can and returns how much that was; the caller stores the
// rest one cell or word at a time. `diff` gets nonzero when a cell took a
// new value.
#pragma once

#include <cstdint>

#include "pc/host_vectors.h"

namespace pc::vgahw {

// Unchained stores of source byte i into cell i, in the planes whose bytes
// are FFh in `mask` (the others kept), for a multiple of 16 cells up to n.
uint32_t maskedCells(VectorLevel level, uint32_t* cells, const uint8_t* source, uint32_t n,
                     uint32_t mask, uint32_t& diff);

// The same with every cell taking `value`.
uint32_t maskedFill(VectorLevel level, uint32_t* cells, uint8_t value, uint32_t n, uint32_t mask,
                    uint32_t& diff);

// Chain-4 stores of whole words: source bytes 4k..4k+3 (byte 4k lowest)
// become cell 4k, the cells between untouched, for a multiple of 64 bytes
// up to n. `cells` is the cell of the first word.
uint32_t chain4Words(VectorLevel level, uint32_t* cells, const uint8_t* source, uint32_t n,
                     uint32_t& diff);

}  // namespace pc::vgahw
