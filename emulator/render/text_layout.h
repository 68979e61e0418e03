// Text and numbers as the coprocessor lays them out for CC_PRINT_TEXT and CC_PRINT_NUMBER.
//
// Contract
// - Runs on the coprocessor thread. A font is described by its 148-byte metric block in chip
//   memory (widths of codes 0..127 in bytes 0..127, then format, line stride, cell width, cell
//   height and the glyph pointer as little-endian 32-bit values).
// - Appends the display-list words that draw the text through bitmap handle `font`: a
//   dl_begin_prims(PRIM_BITMAPS), then per character a dl_vertex_cell, or a cell change and a
//   dl_vertex_fine where the position does not fit 0..511. Deterministic: the same arguments
//   always append the same words.
// - Positions are pixels; options are the command's option bits (0x200 centre x, 0x400 centre y,
//   0x800 right-align, 0x100 signed number, bits 0..4 a number's minimum digit count).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/chip_memory.h"

namespace novixemu {

void layout_text(const ChipMemory& memory, uint32_t metric_block_address, uint32_t font, int16_t x,
                 int16_t y, uint16_t options, std::string_view text, std::vector<uint32_t>& words);

void layout_number(const ChipMemory& memory, uint32_t metric_block_address, uint32_t font,
                   int16_t x, int16_t y, uint16_t options, int32_t value,
                   std::vector<uint32_t>& words);

}  // namespace novixemu
