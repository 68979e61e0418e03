// The built-in fonts in ROM: their metric blocks and their place in ROM (the committed image
// against a fresh render of the font: builtin_font_render_test.cpp).
#include "render/builtin_fonts.h"

#include <gtest/gtest.h>

#include "render/builtin_font_data.h"
#include "render_fixture.h"

namespace render_test {
namespace {

// Reads each metric block back through graphics memory and holds it against the font table. A
// block is 128 width bytes, one per character code, then five 32-bit words at offsets 128 to 144,
// 148 bytes in all.
TEST_F(RenderFixture, BuiltinFontMetricBlocksDescribeTheirCellsInRom) {
    const auto fonts = novixemu::builtin_fonts();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].font, 26u);
    EXPECT_EQ(fonts[0].cell_height, 16u);
    EXPECT_EQ(fonts[1].font, 28u);
    EXPECT_EQ(fonts[1].cell_height, 25u);
    for (const novixemu::BuiltinFont& f : fonts) {
        const uint32_t b = f.metric_block_address;
        EXPECT_GE(b, novixemu::MEM_ROM) << "font " << f.font;
        EXPECT_EQ(memory->graphics_u32(b + 128), 2u) << "font " << f.font;
        EXPECT_EQ(memory->graphics_u32(b + 132), f.stride_bytes) << "font " << f.font;
        EXPECT_EQ(memory->graphics_u32(b + 136), f.cell_width) << "font " << f.font;
        EXPECT_EQ(memory->graphics_u32(b + 140), f.cell_height) << "font " << f.font;
        EXPECT_EQ(memory->graphics_u32(b + 144), f.glyph_pointer) << "font " << f.font;
        // A byte holds two pixels of a row, so a cell 15 wide needs a stride of at least 8.
        EXPECT_GE(f.stride_bytes * 2, f.cell_width) << "font " << f.font;
        // Cells 32..126 follow the block directly and end below the logo artwork's ROM.
        const uint32_t cell = f.stride_bytes * f.cell_height;
        // The glyph pointer is where code 0's cell would lie, although storage starts at code 32.
        // With a stride of 8 and a height of 16 a cell takes 128 bytes, and the pointer is b + 148
        // - 4096, below the block itself.
        EXPECT_EQ(f.glyph_pointer + 32 * cell, b + 148) << "font " << f.font;
        EXPECT_LE(f.glyph_pointer + 127 * cell, 0x0F0000u) << "font " << f.font;
        int blank_printable = 0;
        for (uint32_t c = 0; c < 128; ++c) {
            const uint32_t w = memory->graphics_byte(b + c);
            if (c < 32 || c == 127) {
                EXPECT_EQ(w, 0u) << "font " << f.font << " code " << c;
            } else {
                EXPECT_GT(w, 0u) << "font " << f.font << " code " << c;
                EXPECT_LE(w, f.cell_width) << "font " << f.font << " code " << c;
            }
            // Space may be blank, and the other skipped codes have no cell of their own: code 31's
            // would start inside the metric block or before it.
            if (c <= 32 || c >= 127)
                continue;
            bool ink = false;
            for (uint32_t i = 0; i < cell; ++i)
                ink |= memory->graphics_byte(f.glyph_pointer + c * cell + i) != 0;
            if (!ink)
                ++blank_printable;
        }
        EXPECT_EQ(blank_printable, 0) << "font " << f.font << ": printable characters without ink";
    }
}

}  // namespace
}  // namespace render_test
