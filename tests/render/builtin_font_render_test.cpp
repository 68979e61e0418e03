// The committed ROM image of the built-in fonts against a fresh render from DejaVu Sans by the
// font generator. The build adds this file where FreeType was found, and
// builtin_font_render_unavailable.cpp in its place where not.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "font_rasterizer.h"
#include "render/builtin_font_data.h"
#include "render/builtin_fonts.h"

namespace render_test {
namespace {

// Renders the fonts anew into memory, inflates the committed image and compares the two byte by
// byte, then compares the font tables that describe them.
TEST(BuiltinFontData, CommittedImageMatchesAFreshRenderOfTheFont) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // A machine without the font file has nothing to render from, so the test skips instead of
    // failing.
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing (Debian package fonts-dejavu-core)";
    }
    font_generator::RomImage fresh;
    std::string error;
    ASSERT_TRUE(font_generator::rasterize_builtin_fonts(path, fresh, error)) << error;
    using namespace novixemu::builtin_font_data;
    std::vector<uint8_t> committed(ROM_IMAGE_SIZE);
    // Goes in as the buffer's capacity and comes back as the inflated length; a stream too long
    // for the buffer fails with Z_BUF_ERROR.
    uLongf size = ROM_IMAGE_SIZE;
    ASSERT_EQ(uncompress(committed.data(), &size, ROM_IMAGE_ZLIB, ROM_IMAGE_ZLIB_SIZE), Z_OK);
    // Fatal on a mismatch, since the loop below indexes both images by the committed size.
    ASSERT_EQ(fresh.bytes.size(), committed.size())
        << "regenerate with: font_generator " << path << " emulator/render/builtin_font_data.cpp";
    // The size itself stands for no difference: the loop runs while it holds that value, so it
    // stops at the first mismatch.
    size_t first_difference = committed.size();
    for (size_t i = 0; i < committed.size() && first_difference == committed.size(); ++i) {
        if (committed[i] != fresh.bytes[i])
            first_difference = i;
    }
    EXPECT_EQ(first_difference, committed.size())
        << "ROM byte 0x" << std::hex << novixemu::BUILTIN_FONT_ROM_BASE + first_difference
        << " differs; regenerate with: font_generator " << path
        << " emulator/render/builtin_font_data.cpp";
    // A shorter fresh table must end the test here, before the loop indexes past it.
    ASSERT_EQ(fresh.fonts.size(), FONT_COUNT);
    for (size_t i = 0; i < FONT_COUNT; ++i) {
        const novixemu::BuiltinFont &a = fresh.fonts[i], &b = FONTS[i];
        EXPECT_TRUE(a.font == b.font && a.metric_block_address == b.metric_block_address &&
                    a.stride_bytes == b.stride_bytes && a.cell_width == b.cell_width &&
                    a.cell_height == b.cell_height && a.glyph_pointer == b.glyph_pointer &&
                    a.format == b.format && a.first_code == b.first_code &&
                    a.last_code == b.last_code)
            << "font table entry " << i;
    }
}

}  // namespace
}  // namespace render_test
