// Renders the chip's built-in fonts from a TrueType file into the ROM image that
// emulator/render/builtin_font_data.cpp carries: for each font a 148-byte metric block followed by
// the 4-bit cells of codes 32..126, from BUILTIN_FONT_ROM_BASE upward.
//
// The result depends only on the font file and the FreeType version, so a test can render it
// again and compare it with the committed image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/builtin_fonts.h"

namespace font_generator {

struct FontSize {
    uint32_t font;         // font number
    uint32_t pixel_size;   // em size in pixels
    uint32_t line_height;  // cell height in pixels
};

// The built-in fonts: 26 with a 16-pixel line, 28 with a 25-pixel line.
const std::vector<FontSize>& builtin_font_sizes();

struct RomImage {
    std::vector<uint8_t> bytes;  // from BUILTIN_FONT_ROM_BASE
    std::vector<novixemu::BuiltinFont> fonts;
    // Ink that fell outside a cell (above or below the line), summed coverage in 1/255: a
    // generator run reports it.
    uint64_t clipped_ink = 0;
};

// Fills `image`; on failure returns false with a one-line reason in `error`.
bool rasterize_builtin_fonts(const std::string& ttf_path, RomImage& image, std::string& error);

// The C++ source of builtin_font_data.cpp for `image`.
std::string font_data_source(const RomImage& image);

}  // namespace font_generator
