// The built-in fonts in ROM: their metric blocks, their place in ROM, and the committed image
// against a fresh render from DejaVu Sans.
#include "render/builtin_fonts.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <vector>

#include "render/builtin_font_data.h"
#include "render_fixture.h"
#if RENDER_HAVE_FONT_RASTERIZER
#include "font_rasterizer.h"
#endif

namespace render_test {
namespace {

// Checks the built-in fonts in two ways: the font table against the metric blocks and glyph cells
// read back through graphics memory, and the stored compressed ROM image against one rendered
// anew. The first test needs only the fixture's memory. The second needs the rasterizer at build
// time and the font file at run time, and skips itself when either is absent.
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
        // The block is 148 bytes long: 128 one-byte widths indexed by character code, then five
        // 32-bit words at offsets 128 to 144.
        EXPECT_EQ(memory->graphics_u32(b + 128), 2u) << "font " << f.font;
        EXPECT_EQ(memory->graphics_u32(b + 132), f.stride_bytes) << "font " << f.font;
        EXPECT_EQ(memory->graphics_u32(b + 136), f.cell_width) << "font " << f.font;
        EXPECT_EQ(memory->graphics_u32(b + 140), f.cell_height) << "font " << f.font;
        EXPECT_EQ(memory->graphics_u32(b + 144), f.glyph_pointer) << "font " << f.font;
        // A row needs room for the cell's width at two pixels a byte: a width of 13 would need a
        // stride of at least 7.
        EXPECT_GE(f.stride_bytes * 2, f.cell_width) << "font " << f.font;
        // Cells 32..126 follow the block directly and end below the logo artwork's ROM.
        const uint32_t cell = f.stride_bytes * f.cell_height;
        // The glyph pointer is where code 0's cell would lie, so that code times cell size finds a
        // glyph without subtracting 32. No cells are stored for codes 0 to 31, and the pointer
        // therefore lies 32 cells before the first stored one.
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
            // Space has a width and a cell but may be blank. The other codes skipped here have no
            // cell, and reading at their computed address would pick up bytes that are not their
            // glyph.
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

TEST(BuiltinFontData, CommittedImageMatchesAFreshRenderOfTheFont) {
#if !RENDER_HAVE_FONT_RASTERIZER
    GTEST_SKIP() << "FreeType was not found at configure time: the font generator is not built";
#else
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing (Debian package fonts-dejavu-core)";
    }
    font_generator::RomImage fresh;
    std::string error;
    ASSERT_TRUE(font_generator::rasterize_builtin_fonts(path, fresh, error)) << error;
    using namespace novixemu::builtin_font_data;
    std::vector<uint8_t> committed(ROM_IMAGE_SIZE);
    // In and out: uncompress reads the buffer's capacity from size and writes back the length it
    // produced. Data too long for the buffer returns an error instead of Z_OK and ends the test.
    uLongf size = ROM_IMAGE_SIZE;
    ASSERT_EQ(uncompress(committed.data(), &size, ROM_IMAGE_ZLIB, ROM_IMAGE_ZLIB_SIZE), Z_OK);
    // Must stop the test on a mismatch, because the loop below indexes both images up to the
    // committed size.
    ASSERT_EQ(fresh.bytes.size(), committed.size())
        << "regenerate with: font_generator " << path << " emulator/render/builtin_font_data.cpp";
    // The image size, one past the last index, stands for "no difference"; the loop stops as soon
    // as a smaller index replaces it.
    size_t first_difference = committed.size();
    for (size_t i = 0; i < committed.size() && first_difference == committed.size(); ++i) {
        if (committed[i] != fresh.bytes[i])
            first_difference = i;
    }
    EXPECT_EQ(first_difference, committed.size())
        << "ROM byte 0x" << std::hex << novixemu::BUILTIN_FONT_ROM_BASE + first_difference
        << " differs; regenerate with: font_generator " << path
        << " emulator/render/builtin_font_data.cpp";
    ASSERT_EQ(fresh.fonts.size(), FONT_COUNT);
    for (size_t i = 0; i < FONT_COUNT; ++i) {
        const novixemu::BuiltinFont &a = fresh.fonts[i], &b = FONTS[i];
        // All nine fields share one check, so a failure names the table entry but not the field
        // that differs.
        EXPECT_TRUE(a.font == b.font && a.metric_block_address == b.metric_block_address &&
                    a.stride_bytes == b.stride_bytes && a.cell_width == b.cell_width &&
                    a.cell_height == b.cell_height && a.glyph_pointer == b.glyph_pointer &&
                    a.format == b.format && a.first_code == b.first_code &&
                    a.last_code == b.last_code)
            << "font table entry " << i;
    }
#endif
}

}  // namespace
}  // namespace render_test
