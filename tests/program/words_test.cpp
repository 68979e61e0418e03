// Word builders against words worked out by hand from the chip's field layout.
#include <gtest/gtest.h>

#include <iterator>

#include "command/words.h"

namespace {

// Checks the functions that pack fields into 32-bit command words, and the one that sizes a string
// in the stream, against literals. Each table row calls a builder while the array is being
// initialised, so a row holds only the finished word beside the expected one. The rows then go as
// a pointer range to one shared comparison loop. The rows share no state, and a new case needs
// nothing but a new row.
struct WordCase {
    const char* name;
    uint32_t built;
    uint32_t expected;
};

// The range is half open, so end is never read. EXPECT_EQ rather than ASSERT_EQ lets the loop go
// on after a mismatch, and one run lists every wrong row by name with both words in hex.
void expect_words(const WordCase* begin, const WordCase* end) {
    for (const WordCase* c = begin; c != end; ++c) {
        EXPECT_EQ(c->built, c->expected)
            << c->name << std::hex << ": built 0x" << c->built << ", expected 0x" << c->expected;
    }
}

// Negative inputs are the point here: a field must be cut to its width before it is merged, or its
// sign bits would spill into the fields above. For x = -16 the low 15 bits are 0x7FF0, which
// shifted by 15 give 0x3FF80000; with 0x40000000 and y = 100 (0x64) that makes 0x7FF80064. The
// address -75024 likewise keeps 20 bits, 0xEDAF0.
TEST(Words, ComputedWordsKeepTheirFieldWidthsAndTwosComplement) {
    const WordCase cases[] = {
        // Fine vertex: 0x40000000 | x (15 bits) << 15 | y (15 bits), in 1/16 pixel.
        {"vertex at the play button, 240, 212 px", dl_vertex_fine(3840, 3392), 0x47800D40},
        {"vertex at -1 px x, 100/16 px y", dl_vertex_fine(-16, 100), 0x7FF80064},
        {"vertex at the bottom left corner", dl_vertex_fine(0, 4352), 0x40001100},
        {"vertex at the bottom right corner", dl_vertex_fine(7680, 4352), 0x4F001100},
        {"vertex with y -1/16 px", dl_vertex_fine(0, -1), 0x40007FFF},
        {"vertex at the range ends", dl_vertex_fine(-16384, 16383), 0x60003FFF},
        // Clip origin: x in bits 9..17, y in bits 0..8, pixels.
        {"clip origin, left gauge, upper", dl_clip_origin(10, 10), 0x1B00140A},
        {"clip origin, left gauge, lower", dl_clip_origin(10, 150), 0x1B001496},
        {"clip origin, right gauge, upper", dl_clip_origin(250, 10), 0x1B01F40A},
        {"clip origin, right gauge, lower", dl_clip_origin(250, 150), 0x1B01F496},
        // Position: x in the low half, y in the high half, 16-bit two's complement each.
        {"position of the calibration prompt", cc_position(240, 136), 0x008800F0},
        {"position of the left gauge's label", cc_position(120, 120), 0x00780078},
        {"position with x -1", cc_position(-1, 160), 0x00A0FFFF},
        {"position with y -1", cc_position(5, -1), 0xFFFF0005},
        // Font and options: font in the low half, options in the high half.
        {"font 26 centred", cc_font_options(26, OPT_CENTER_BOTH), 0x0600001A},
        {"font 28 centred", cc_font_options(28, OPT_CENTER_BOTH), 0x0600001C},
        {"font 28 centred in x", cc_font_options(28, OPT_CENTER_X), 0x0200001C},
        {"font 13 two digits", cc_font_options(13, OPT_TWO_DIGITS), 0x0002000D},
        {"font 13 no option", cc_font_options(13, 0), 0x0000000D},
        // Bitmap address: 20 bits of the byte address.
        {"digit font address -75024", dl_bitmap_addr(uint32_t(-75024)), 0x010EDAF0},
        {"icon strip address", dl_bitmap_addr(256000), 0x0103E800},
    };
    expect_words(std::begin(cases), std::end(cases));
}

// Field positions differ between words that look alike: the clip size has its width from bit 10,
// so 220 x 160 gives 0x37000 + 0xA0, while the clip origin has x from bit 9. The play symbol cell
// packs four fields under a two-bit prefix: 0x80000000, 226 << 21, 197 << 12, 14 << 7 and 4 add up
// to 0x9C4C5704.
TEST(Words, ConstantWordsFromTheirFields) {
    const WordCase cases[] = {
        {"icon cell shape", dl_bitmap_shape(2, 16, 32), 0x07102020},
        {"digit glyph shape", dl_bitmap_shape(2, 27, 87), 0x07103657},
        {"icon draw size", dl_bitmap_draw_size(false, false, false, 32, 32), 0x08004020},
        {"glyph draw size", dl_bitmap_draw_size(false, false, false, 54, 87), 0x08006C57},
        {"wrapping empty draw size", dl_bitmap_draw_size(false, true, true, 0, 0), 0x080C0000},
        {"filtered draw size", dl_bitmap_draw_size(true, false, false, 0, 0), 0x08100000},
        {"play symbol cell", dl_vertex_cell(226, 197, 14, 4), 0x9C4C5704},
        {"clip 220 x 160", dl_clip_size(220, 160), 0x1C0370A0},
        {"clip 220 x 97", dl_clip_size(220, 97), 0x1C037061},
        {"clear all buffers", dl_clear_buffers(7), 0x26000007},
        {"clear colour 55 grey", dl_clear_rgb(0x373737), 0x02373737},
        {"colour 219, 180, 150", dl_rgb(0xDBB496), 0x04DBB496},
        {"point radius 20 px", dl_point_radius(320), 0x0D000140},
        {"line thickness 1 px", dl_line_thickness(16), 0x0E000010},
        {"play tag", dl_set_tag(0x50), 0x03000050},
        {"alpha 220", dl_alpha(220), 0x100000DC},
        {"edge strip above", dl_begin_prims(PRIM_EDGE_ABOVE), 0x1F000007},
        {"bitmaps", dl_begin_prims(PRIM_BITMAPS), 0x1F000001},
        {"digit handle", dl_use_bitmap(13), 0x0500000D},
        {"transform a = 1.0", dl_xform_a(256), 0x15000100},
        {"transform e = 1.0", dl_xform_e(256), 0x19000100},
        {"save state", dl_push_state(), 0x22000000},
        {"restore state", dl_pop_state(), 0x23000000},
        {"end of list", dl_list_end(), 0x00000000},
    };
    expect_words(std::begin(cases), std::end(cases));
}

TEST(Words, StringLengthInTheStreamIsRoundedUpToAWordPastTheNul) {
    EXPECT_EQ(cc_text_bytes(19), 20u);  // "Please tap on a dot": no padding
    // Six characters and the NUL take 7 bytes, rounded up to 8.
    EXPECT_EQ(cc_text_bytes(6), 8u);
    EXPECT_EQ(cc_text_bytes(1), 4u);
    // An empty string still sends its NUL, so it takes one whole word and not zero bytes.
    EXPECT_EQ(cc_text_bytes(0), 4u);
    EXPECT_EQ(cc_text_bytes(3), 4u);
    // With 3 characters the NUL fills the word's last byte; a fourth pushes the NUL into a second
    // word, so a length that is a multiple of 4 grows by a full 4 bytes.
    EXPECT_EQ(cc_text_bytes(4), 8u);
}

}  // namespace
