/*
 * Draws short texts into a pixel buffer from a built-in bitmap table. Each character is looked up,
 * its lit pixels are written in the given colour, and unlit pixels keep what was there, so the
 * caller fills the background first.
 */
#include "frontends/window/overlay_font.h"

#include <array>

namespace novixemu {
namespace {

// One row a value of 3 bits, the leftmost pixel in bit 2.
struct Glyph {
    char c;
    std::array<uint8_t, GLYPH_HEIGHT> rows;
};

// 'A' is 2, 5, 7, 5, 5, in bits 010, 101, 111, 101, 101 from top to bottom.
constexpr Glyph GLYPHS[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}},  {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}},  {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}},  {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}},  {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}},  {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}},  {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}},  {'1', {2, 6, 2, 2, 7}},
    {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}}, {'4', {5, 5, 7, 1, 1}},  {'5', {7, 4, 7, 1, 7}},
    {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}}, {'8', {7, 5, 7, 5, 7}},  {'9', {7, 5, 7, 1, 7}},
    {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}}, {'-', {0, 0, 7, 0, 0}},  {'+', {0, 2, 7, 2, 0}},
    {'/', {1, 1, 2, 4, 4}}, {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}},  {',', {0, 0, 0, 2, 4}},
    {'=', {0, 7, 0, 7, 0}}, {'?', {6, 1, 2, 0, 2}}, {'\'', {2, 2, 0, 0, 0}}, {'_', {0, 0, 0, 0, 7}},
};

const Glyph* find_glyph(char c) {
    // Only ASCII letters are folded, independent of the locale.
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    for (const Glyph& g : GLYPHS) {
        if (g.c == c)
            return &g;
    }
    return nullptr;
}

}  // namespace

void draw_text(std::span<uint32_t> pixels, int width, int x, int y, std::string_view text,
               uint32_t colour) {
    // A trailing partial row is not counted, and a width of zero or less gives height 0, so
    // nothing is written.
    const int height = width > 0 ? int(pixels.size()) / width : 0;
    for (char c : text) {
        if (const Glyph* g = find_glyph(c)) {
            for (int row = 0; row < GLYPH_HEIGHT; ++row) {
                for (int col = 0; col < GLYPH_WIDTH; ++col) {
                    const int px = x + col, py = y + row;
                    // The shift brings column 0 from bit 2 and column 2 from bit 0. The bounds are
                    // checked per pixel, so a glyph across an edge is drawn in part.
                    if ((g->rows[size_t(row)] >> (GLYPH_WIDTH - 1 - col) & 1) && px >= 0 &&
                        px < width && py >= 0 && py < height) {
                        pixels[size_t(py) * size_t(width) + size_t(px)] = colour;
                    }
                }
            }
        }
        // Characters without a glyph advance as well, which keeps text_width() right for any text.
        x += GLYPH_ADVANCE;
    }
}

}  // namespace novixemu
