// The digit font's advance widths in pixels, codes 0..127, as the font's width table holds them.
// The generator writes them into the asset; the asset's test reads them back from the inflated
// font.
#pragma once

#include <array>
#include <cstdint>

// Advance widths in pixels of codes 0..127.
inline constexpr std::array<uint8_t, 128> FONT_WIDTHS = {
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,  //
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,  //
    21, 26, 30, 54, 46, 63, 50, 17, 32, 29, 45, 42, 16, 42, 16, 47,  //
    46, 46, 46, 46, 46, 46, 46, 46, 46, 46, 20, 20, 33, 42, 32, 46,  //
    56, 46, 46, 46, 46, 46, 46, 46, 46, 26, 46, 46, 46, 46, 46, 46,  //
    46, 46, 46, 46, 47, 46, 46, 46, 46, 46, 46, 32, 44, 30, 42, 43,  //
    23, 46, 46, 46, 46, 46, 46, 46, 46, 26, 46, 46, 46, 46, 46, 46,  //
    46, 46, 46, 46, 47, 46, 46, 46, 46, 46, 46, 39, 28, 36, 38, 45,  //
};
