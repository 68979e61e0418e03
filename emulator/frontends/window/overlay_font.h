// The overlays' font: 3 x 5 pixel capitals, digits and a little punctuation, drawn one pixel
// apart into a 0xAARRGGBB image. Lower case draws as capitals; anything else as a blank.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace novixemu {

inline constexpr int GLYPH_WIDTH = 3;
inline constexpr int GLYPH_HEIGHT = 5;
inline constexpr int GLYPH_ADVANCE = GLYPH_WIDTH + 1;

// Draws `text` with its top-left corner at (x, y) of a `width`-pixel-wide image; pixels outside
// the image are left out.
void draw_text(std::span<uint32_t> pixels, int width, int x, int y, std::string_view text,
               uint32_t colour);

inline int text_width(std::string_view text) {
    return int(text.size()) * GLYPH_ADVANCE;
}

}  // namespace novixemu
