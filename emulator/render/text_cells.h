// Text cells, decoded once: a 4-bit alpha layout cell (a glyph) turned into the groups of four
// texels of each line that have ink, each with its four 8-bit alphas and whether all four are
// opaque, so that drawing the cell again blends those groups and skips the rest without looking
// at a clear texel. A frame draws the same few glyphs over and over.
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

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "memory/chip_memory.h"
#include "render/blend.h"

namespace novixemu {

struct TextCell {
    uint32_t address = 0, stride = 0, lines = 0;
    // line_groups[v] .. line_groups[v + 1]: the groups of line v in `groups`, left to right.
    std::vector<uint32_t> line_groups;
    std::vector<TexelGroup> groups;
    // The layout as decoded: its aligned words of eight bytes, the bytes outside the cell
    // cleared by the first and last word's masks.
    std::vector<uint64_t> words;
    uint64_t first_mask = 0, last_mask = 0;
};

class TextCells {
  public:
    static constexpr size_t MAX_BYTES = 1 << 20;
    // Cells larger than this are not kept: no font has glyphs near it.
    static constexpr uint32_t MAX_CELL_BYTES = 64 * 1024;

    const TextCell* find(const ChipMemory& memory, uint32_t address, uint32_t stride,
                         uint32_t lines);
    void reset();

  private:
    std::unordered_map<uint64_t, TextCell> cells_;
    size_t bytes_ = 0;
};

}  // namespace novixemu
