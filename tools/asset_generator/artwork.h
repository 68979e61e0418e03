// The program's bitmap artwork and tables, drawn in code.
//
// Bitmaps are 4 bits per pixel, two pixels per byte with the left pixel in the high nibble, rows
// top first; a pixel is an intensity from 0 (empty) to 15 (full) that the chip uses as alpha.
#pragma once

#include <cstdint>
#include <vector>

namespace artwork {

inline constexpr int ICON_SIZE = 32;  // pixels per side of an icon cell
inline constexpr int ICON_COUNT = 5;
inline constexpr int ICON_CELL_BYTES = 512;  // 32 rows of 16 bytes

inline constexpr int GLYPH_WIDTH = 54;         // pixels per glyph row
inline constexpr int GLYPH_HEIGHT = 87;        // rows per glyph
inline constexpr int GLYPH_STRIDE = 27;        // bytes per glyph row
inline constexpr int GLYPH_CELL_BYTES = 2349;  // 87 rows of 27 bytes
inline constexpr int FONT_FIRST_CODE = 32;
inline constexpr int FONT_CELL_COUNT = 32;  // codes 32..63
inline constexpr int FONT_METRIC_BYTES =
    148;  // width table, format, stride, width, height, pointer
inline constexpr int FONT_BYTES = FONT_METRIC_BYTES + FONT_CELL_COUNT * GLYPH_CELL_BYTES;

// The five icons one after the other: house, star, triangle down, triangle up, play symbol.
std::vector<uint8_t> draw_icon_strip();

// The digit font as it lies in chip memory: metric block, then the cells of codes 32..63.
std::vector<uint8_t> draw_digit_font();

// trunc(32767 * sin(i * pi / 256)) for i = 0..129.
std::vector<int16_t> make_sine_table();

}  // namespace artwork
