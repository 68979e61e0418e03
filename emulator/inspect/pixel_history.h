// The history of one pixel of a capture: every word whose drawing reached it, in list order, with
// its coverage there (a bitmap's texel alpha), the colour and tag before and after, the state it
// drew with, and why it left the pixel as it was when it did.
//
// Contract
// - One replay of the list with an observer; a shape whose clip leaves the pixel out is walked a
//   second time over the whole panel, so that "clipped" names the words the clip kept off it.
// - Words that do not reach the pixel at all (state words, shapes elsewhere) are not listed, nor
//   texels a bitmap row skips as transparent (the sampler leaves out rows and groups without ink).
// - last_writer: the last event that changed the pixel's colour, -1 if none did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/replay.h"

namespace novixemu::inspect {

enum class PixelOutcome : uint8_t {
    Changed,           // the colour changed
    Clipped,           // the shape covers it, the clip rectangle keeps it off
    ZeroCoverage,      // the shape's span reaches it with coverage 0
    TransparentTexel,  // the bitmap's texel there has alpha 0
    AlphaZero,         // dl_alpha 0
    RoundsToNothing,   // alpha x coverage too small to move any channel
    SameColour,        // painted with the colour it already had
};

enum class TagOutcome : uint8_t {
    Written,     // the tag buffer took the word's tag (it may have held it already)
    Masked,      // dl_tag_mask 0
    UnderHalf,   // coverage below one half
    NotWritten,  // a clear without its tag bit, or a clipped or zero-coverage word
};

struct PixelEvent {
    uint32_t word_index = 0;
    uint32_t word = 0;
    bool bitmap = false;
    bool clipped = false;
    uint8_t coverage = 0;  // where drawn: coverage, or the texel's alpha for a bitmap
    uint32_t texel_rgb = 0;
    uint32_t before = 0, after = 0;  // 0xRRGGBB
    uint8_t tag_before = 0, tag_after = 0;
    GraphicsState state;
    PixelOutcome outcome = PixelOutcome::Changed;
    TagOutcome tag = TagOutcome::NotWritten;
};

struct PixelHistory {
    int x = 0, y = 0;
    std::vector<PixelEvent> events;
    uint32_t final_rgb = 0;
    uint8_t final_tag = 0;
    int last_writer = -1;  // index into events
};

// False (and no history) for a pixel off the panel.
bool pixel_history(const Replay& replay, int x, int y, Frame& scratch, PixelHistory& history);

const char* describe_outcome(PixelOutcome outcome);
const char* describe_tag_outcome(TagOutcome outcome);

}  // namespace novixemu::inspect
