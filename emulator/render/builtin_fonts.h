// The chip's built-in fonts, which live in ROM with a metric block each (the same 148-byte layout
// as a font a program loads) and are preset on the bitmap handle of their font number.
//
// Metric block, little-endian: bytes 0..127 the advance width in pixels of codes 0..127 (0 for a
// code without a cell), then format, line stride in bytes, cell width, cell height and the glyph
// pointer (the address code 0's cell would have; code c's cell is at pointer + c x stride x
// height, taken modulo 2^20 as every graphics address) as 32-bit values. Built-in fonts are
// 4 bits per pixel (format 2, left pixel in the high nibble) and have cells for codes 32..126.
// ROM from 0x0C0000 holds them; 0x0F0000..0x0FFFFF stays free for the logo artwork.
#pragma once

#include <cstdint>
#include <span>

#include "memory/chip_memory.h"

namespace novixemu {

inline constexpr uint32_t METRIC_BLOCK_SIZE = 148;
inline constexpr uint32_t METRIC_FORMAT_OFFSET = 128;
inline constexpr uint32_t METRIC_STRIDE_OFFSET = 132;
inline constexpr uint32_t METRIC_CELL_WIDTH_OFFSET = 136;
inline constexpr uint32_t METRIC_CELL_HEIGHT_OFFSET = 140;
inline constexpr uint32_t METRIC_GLYPH_POINTER_OFFSET = 144;
inline constexpr uint32_t BUILTIN_FONT_ROM_BASE = MEM_ROM;
inline constexpr uint32_t BUILTIN_FONT_ROM_LIMIT = 0x0F0000;  // first byte they must not reach

struct BuiltinFont {
    uint32_t font;                  // font number, also the bitmap handle it is preset on
    uint32_t metric_block_address;  // chip address of the metric block in ROM
    // The metric block's own values, so handles can be preset without reading ROM.
    uint32_t format;
    uint32_t stride_bytes;
    uint32_t cell_width;   // pixels
    uint32_t cell_height;  // lines: the font's line height
    uint32_t glyph_pointer;
    uint32_t first_code;  // codes first_code..last_code have cells
    uint32_t last_code;
};

// Writes every built-in font's metric block and glyphs into ROM.
void install_builtin_fonts(ChipMemory& memory);

// The built-in fonts, in ascending font number.
std::span<const BuiltinFont> builtin_fonts();

// The built-in font whose metric block is at `address`, or nullptr.
const BuiltinFont* builtin_font_at(uint32_t metric_block_address);

}  // namespace novixemu
