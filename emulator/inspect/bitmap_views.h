// The bitmaps a capture's list draws: each handle with the definitions and cells it was drawn
// with, each cell as a picture of its layout (the font cells of a font handle side by side), and
// a map of graphics space showing which bytes the list reads for which handle.
//
// Pictures come from the display engine's own sampler over the capture's memory: texels at one
// pixel each, composed over a grey checkerboard (alpha formats as white ink). A layout wider than
// MAX_LAYOUT_PIXELS shows only its left part.
#pragma once

#include <cstdint>
#include <vector>

#include "inspect/list_view.h"
#include "inspect/picture.h"
#include "inspect/replay.h"

namespace novixemu::inspect {

inline constexpr uint32_t MAX_LAYOUT_PIXELS = 1024;
// A cell sheet shows as many cells as fit this many pixels (16 M: 48 MB of RGB).
inline constexpr uint64_t MAX_SHEET_PIXELS = 16u << 20;

struct BitmapUse {
    uint32_t handle = 0;
    BitmapHandle definition;
    std::vector<uint32_t> cells;    // ascending
    std::vector<uint32_t> words;    // the words that drew it, ascending
    uint32_t layout_width() const;  // texels
};

// One entry per handle and definition the list draws with, in the order first drawn.
std::vector<BitmapUse> bitmap_uses(const ListView& view);

Picture cell_picture(const Replay& replay, const BitmapHandle& handle, uint32_t cell);
// The cells of a use in rows of `columns`, one pixel apart, as many as MAX_SHEET_PIXELS allow.
Picture cell_sheet(const Replay& replay, const BitmapUse& use, uint32_t columns = 16);

// A read of the list: the bytes, and who reads them.
struct MemoryRead {
    uint32_t address = 0;
    uint32_t bytes = 0;
    uint32_t handle = 0;
    uint32_t cell = 0;
    std::vector<uint32_t> words;
};
std::vector<MemoryRead> memory_reads(const ListView& view);  // by address

// General memory (0x00000..0x3FFFF) above ROM (0xC0000..0xFFFFF), 4 bytes a pixel, 512 pixels
// a row; each read in its handle's colour (handle_colour), the rest dark.
Picture memory_map_picture(const std::vector<MemoryRead>& reads);
uint32_t handle_colour(uint32_t handle);

}  // namespace novixemu::inspect
