/*
 * Hands out the tables of the included data as pointers, with their sizes worked out here because
 * a bare pointer does not carry them.
 */
#include "credits/stored_data.h"

#include "formats/credits_words_format.h"

namespace credits {
namespace {
// kPalette, kFont, kWords, kText, written by lumenf_credits_data.
#include "credits/credits_data.inc"
}  // namespace

const uint8_t* storedPalette() { return kPalette; }
const uint8_t* storedFont() { return kFont; }
const uint8_t* storedWordBitmaps() { return kWords; }
int storedWordCount() { return int(sizeof kWords / formats::kCreditsWordBytes); }
const uint8_t* storedText() { return kText; }
size_t storedTextSize() { return sizeof kText; }

}  // namespace credits
