// The large slanted seven-segment digit font, as one zlib stream that inflates to 75,316 bytes:
// a 148-byte metric block, then 32 glyph cells of 54 x 87 pixels at 4 bits per pixel.
#pragma once

#include <cstdint>

extern const uint8_t digit_font_compressed[];
extern const uint32_t digit_font_compressed_size;  // bytes
