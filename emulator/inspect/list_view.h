// The list of a capture word by word, as the display engine ran it: each word with its name and
// fields (from the display-list table), the graphics state it leaves in force, the pixels it
// painted, the bitmap cell it read and the command that put it in the list; and the words grouped
// by primitive, from each dl_begin_prims to the word before the next (or to its dl_end_prims),
// with the state words outside any primitive in groups of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inspect/picture.h"
#include "inspect/replay.h"

namespace novixemu::inspect {

struct BitmapRead {
    uint32_t handle = 0;
    uint32_t cell = 0;
    BitmapHandle definition;  // as it stood when the word drew it
    uint32_t address = 0;     // the graphics-space bytes the draw reads
    uint32_t bytes = 0;
};

struct WordView {
    uint32_t index = 0;
    uint32_t word = 0;
    std::string text;     // "dl_rgb 0xFF8000", "dl_vertex_fine x=160 y=80 (...)"
    GraphicsState state;  // in force after the word
    BitmapHandle handle;  // the current handle's definition after the word
    PixelBox drawn;       // what it painted, coverage above 0
    std::optional<BitmapRead> read;
    uint32_t group = 0;
    uint16_t origin = NO_ORIGIN;  // into the capture's origins
};

struct PrimitiveGroup {
    uint32_t first = 0, last = 0;  // word indices, inclusive
    uint8_t primitive = 0;         // 0: state words outside any primitive
    PixelBox drawn;
};

struct ListView {
    std::vector<WordView> words;  // as far as the list ran (to and with its dl_list_end)
    std::vector<PrimitiveGroup> groups;
};

ListView view_list(const Replay& replay, Frame& scratch);

// The state in force, as one line: colour, alpha, line width, point size, clip, tag and tag mask,
// and, given the handle a bitmap is drawn with, that handle and its layout. (The chip has one
// blend: source alpha over what is there.)
std::string describe_state(const GraphicsState& state, const BitmapHandle* drawn_with = nullptr);

}  // namespace novixemu::inspect
