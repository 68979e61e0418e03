// Text cells, decoded once: a 4-bit alpha layout cell (a glyph) turned into the pieces of each
// line that have ink: a group of four texels with its four 8-bit alphas, or a run of groups whose
// texels are all opaque. Drawing the cell again (text_blend.h) blends those pieces and skips the
// rest without looking at a clear texel. A frame draws the same few glyphs over and over.
//
// Contract
// - A cell is its layout bytes: `lines` lines of `stride` bytes from a 20-bit graphics address
//   (wrapping like ChipMemory), two texels a byte, the left one in the high nibble; texel t of a
//   line is byte t / 2. Group j of a line holds its texels 4 j .. 4 j + 3.
// - find() compares the cell's bytes in chip memory with those it was decoded from on every
//   call and decodes it anew when any differs, so a program may rewrite its glyphs at any time:
//   what it returns always matches the memory as read during the call.
// - The cells are kept until reset() or until they take more than MAX_BYTES, when all are
//   dropped. Display thread only; a returned cell stays valid until the next call.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "memory/chip_memory.h"

namespace novixemu {

// `groups` neighbouring groups of four texels of a line, from texel `texel` (a multiple of 4).
// A piece of one group may have any alphas (some not 0); a longer piece is a run of opaque
// groups, whose weights are all 255.
struct TextPiece {
    uint16_t texel;
    uint16_t groups;
    uint32_t weights;  // the four alphas of each group, texel `texel` in the low byte
    uint32_t half;     // 0xFF in each byte of `weights` of at least one half: where tags go
};

// What each piece becomes when drawn over one background colour: kept with the cell, as a
// text's glyphs are mostly drawn in one colour over one background (see text_blend.h).
struct OverBackground {
    bool valid = false;
    uint32_t rgb = 0, alpha = 0, background = 0;
    // Four pixels, 0x00RRGGBB, for each piece (the same four for every group of a run).
    std::vector<std::array<uint32_t, 4>> pixels;
};

struct TextCell {
    uint32_t address = 0, stride = 0, lines = 0;
    // line_pieces[v] .. line_pieces[v + 1]: the pieces of line v in `pieces`, left to right.
    std::vector<uint32_t> line_pieces;
    std::vector<TextPiece> pieces;
    // Lines [ink_begin, ink_end) hold every piece (both 0 for a cell without ink).
    uint32_t ink_begin = 0, ink_end = 0;
    OverBackground over;
    // The layout as decoded: its aligned words of eight bytes, the bytes outside the cell
    // cleared by the first and last word's masks.
    std::vector<uint64_t> words;
    uint64_t first_mask = 0, last_mask = 0;
};

// Where a cell is drawn: rows [y_begin, y_end) show its lines v_first + (y - y_begin), and a row
// whose line lies outside the cell shows nothing. Pixel x of a row shows texel x - texel0_x of
// its line; only pixels in [x_begin, x_end) are drawn, which lie inside the clip and the panel.
struct CellPlacement {
    int y_begin, y_end;
    int32_t v_first;
    int x_begin, x_end;
    int texel0_x;
};

class TextCells {
  public:
    static constexpr size_t MAX_BYTES = 1 << 20;
    // Cells larger than this are not kept: no font has glyphs near it.
    static constexpr uint32_t MAX_CELL_BYTES = 64 * 1024;

    TextCell* find(const ChipMemory& memory, uint32_t address, uint32_t stride, uint32_t lines);
    void reset();

  private:
    // The cells last found, by a hash of their key: most finds are answered here, without the
    // map's search.
    static constexpr size_t RECENT = 256;
    struct Recent {
        uint64_t key = 0;
        TextCell* cell = nullptr;
    };

    std::unordered_map<uint64_t, TextCell> cells_;
    std::array<Recent, RECENT> recent_{};
    size_t bytes_ = 0;
};

}  // namespace novixemu
