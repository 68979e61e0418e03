// Text and numbers as the coprocessor lays them out for CC_PRINT_TEXT and CC_PRINT_NUMBER.
//
// Contract
// - Runs on the coprocessor thread. A font is described by its 148-byte metric block in chip
//   memory (widths of codes 0..127 in bytes 0..127, then format, line stride, cell width, cell
//   height and the glyph pointer as little-endian 32-bit values).
// - Appends the display-list words that draw the text through the font's bitmap handle: a
//   dl_begin_prims(PRIM_BITMAPS), then per character a dl_vertex_cell, or a cell change and a
//   dl_vertex_fine where the position does not fit 0..511. Deterministic: the same arguments
//   always append the same words.
// - Positions are pixels; options are the command's option bits (0x200 centre x, 0x400 centre y,
//   0x800 right-align, 0x100 signed number, bits 0..4 a number's minimum digit count).
// - The text is as wide as the sum of its characters' widths (codes 128..255 have none) and as
//   high as the font's cell. Centring subtracts half the width (height), rounded toward minus
//   infinity; right-align, which wins over centring in x, the whole width.
// - A character has a cell when its code lies in the font's range: 32..126 for the built-in fonts,
//   32..127 for a font bound with CC_BIND_FONT (the cell field has 7 bits; codes below 32 are
//   control codes). Characters without a cell are skipped but still advance by their width.
// - A character at x and y in 0..511 is one dl_vertex_cell. Elsewhere it takes dl_use_bitmap(font)
//   (once per text) and dl_cell(code) (when the code differs from the cell set last) and a
//   dl_vertex_fine; that leaves the current handle and cell changed for the words that follow, as
//   the chip's own expansion does. A character whose corner lies beyond the fine vertex's range
//   (-1024 .. 1023 pixels) cannot reach the panel and is left out.
// - Without 0x100 a number is unsigned 32-bit; with it a negative number gets a '-' before its
//   digits, and the minimum digit count does not count the sign.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "memory/chip_memory.h"

namespace novixemu {

inline constexpr uint16_t OPT_SIGNED = 0x0100;
inline constexpr uint16_t OPT_CENTER_X = 0x0200;
inline constexpr uint16_t OPT_CENTER_Y = 0x0400;
inline constexpr uint16_t OPT_RIGHT_X = 0x0800;
inline constexpr uint16_t OPT_DIGIT_COUNT_MASK = 0x001F;

// Where and in which font a CC_PRINT_TEXT or CC_PRINT_NUMBER draws: the command's arguments.
struct TextPlacement {
    uint32_t font = 0;                  // bitmap handle 0..31
    uint32_t metric_block_address = 0;  // the font's metric block in the graphics space
    int16_t x = 0;                      // pixels
    int16_t y = 0;
    uint16_t options = 0;  // OPT_* bits
};

void layout_text(const ChipMemory& memory, const TextPlacement& at, std::string_view text,
                 std::vector<uint32_t>& words);

void layout_number(const ChipMemory& memory, const TextPlacement& at, int32_t value,
                   std::vector<uint32_t>& words);

}  // namespace novixemu
