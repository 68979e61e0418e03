// What the screens share in the chip besides memory (memory_plan.h): fonts, bitmap handles and
// colours.
#pragma once

#include <cstdint>

// Fonts: 26 and 28 are built into the chip; 13 is the digit font that the gauges screen loads.
// The chip draws a font's glyphs through the bitmap handle of the same number.
inline constexpr uint32_t FONT_DIGITS = 13;
inline constexpr uint32_t FONT_MEDIUM = 26;
inline constexpr uint32_t FONT_LARGE = 28;

// Bitmap handles. The icon strip's handle draws the play symbol; the digit font's handle spans
// the strip as well until the gauges screen points it at the font's glyphs.
inline constexpr uint32_t HANDLE_ICONS = 14;
inline constexpr uint32_t HANDLE_DIGITS = FONT_DIGITS;

// Colours, red << 16 | green << 8 | blue.
inline constexpr uint32_t BLACK = 0x000000;
inline constexpr uint32_t WHITE = 0xFFFFFF;
inline constexpr uint32_t GREY = 0x646464;        // the held play button
inline constexpr uint32_t DARK_GREY = 0x373737;   // behind the gauges' panels
inline constexpr uint32_t SAND = 0xDBB496;        // the title's sheet over the logo
inline constexpr uint32_t BUTTON_RED = 0xB42323;  // the play symbol
inline constexpr uint32_t PALE_GREEN = 0xC8FFC8;  // the scale up to 59
inline constexpr uint32_t YELLOW = 0xFFFF00;      // the scale from 60 to 79
inline constexpr uint32_t RED = 0xFF0000;         // the scale from 80, and the read-outs
