// The display-list table: the trace's text of each kind of word, worked out by hand from the
// chip's field layout, and which opcodes the engine executes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/display_list_table.h"
#include "render_fixture.h"

namespace render_test {
namespace {

// Checks the display-list table from two sides. Hand-built words go through the describing
// function and the returned text is compared whole, so a change to a name, a field order or a unit
// fails here. A list holding one word for each opcode below 0x40 is then rendered, and the
// engine's count of unknown words is set against the table's own answer for the listed opcodes.
TEST(DisplayListTable, EachWordIsShownByItsNameAndFields) {
    struct Case {
        uint32_t word;
        const char* text;
    };
    // Negative values check sign extension and fractions check the unit: 100 in 1/16 px is 6.25
    // px. In the clear word, 5 is binary 101, so colour (4) and tag (1) are set and stencil (2) is
    // not.
    const Case cases[] = {
        {dl::vertex(100, 50, 26, 65), "dl_vertex_cell x=100 y=50 handle=26 cell=65"},
        {dl::fine(-16, 100), "dl_vertex_fine x=-16 y=100 (1/16 px; -1, 6.25 px)"},
        {dl::end(), "dl_list_end"},
        {dl::bitmap_addr(0x3E800), "dl_bitmap_addr 0x3E800"},
        {dl::clear_rgb(0x102030), "dl_clear_rgb 0x102030"},
        {dl::set_tag(7), "dl_set_tag 7"},
        {dl::shape(2, 8, 16), "dl_bitmap_shape format=2 stride=8 height=16"},
        {dl::draw_size(20, 25, true, false, true),
         "dl_bitmap_draw_size filter=1 wrap_x=0 wrap_y=1 width=20 height=25"},
        {dl::line_thickness(24), "dl_line_thickness 24 (1/16 px)"},
        {dl::xform(0, -256), "dl_xform_a -256 (1/256)"},
        {dl::xform(2, -512), "dl_xform_c -512 (1/256 px)"},
        {dl::clip_origin(10, 20), "dl_clip_origin x=10 y=20"},
        {dl::clip_size(100, 50), "dl_clip_size width=100 height=50"},
        {dl::begin(dl::LINES), "dl_begin_prims PRIM_LINES"},
        {dl::begin(5), "dl_begin_prims unknown kind"},
        {dl::clear(5), "dl_clear_buffers colour=1 stencil=0 tag=1"},
        {dl::push(), "dl_push_state"},
        {dl::tag_mask(true), "dl_tag_mask 1"},
        {0x0B000000, "unknown display-list word 0x0B000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(novixemu::describe_display_list_word(c.word), c.text) << std::hex << c.word;
}

// The opcodes of the chip's display list, 0x00 (dl_list_end) to 0x26 (dl_clear_buffers).
constexpr uint8_t EXECUTED[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0D,
                                0x0E, 0x0F, 0x10, 0x12, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                                0x1A, 0x1B, 0x1C, 0x1F, 0x21, 0x22, 0x23, 0x26};

TEST_F(RenderFixture, EveryOpcodeOfTheChipIsExecutedAndEveryOtherCountedUnknown) {
    std::vector<uint32_t> list;
    // Starts at 0x01 because 0x00 is dl_list_end and would end the list before the other words
    // ran. Stops below 0x40, where the vertex words begin.
    for (uint32_t op = 0x01; op < 0x40; ++op)
        list.push_back(op << 24);
    list.push_back(dl::end());
    render(list);
    // 63 opcodes sent, 27 of them the chip's (dl_list_end is not among them).
    EXPECT_EQ(renderer.stats().unknown_words, 36u);
    for (uint8_t op : EXECUTED)
        EXPECT_TRUE(novixemu::is_known_display_list_word(uint32_t(op) << 24)) << int(op);
    // Vertex words are marked by their top two bits, with coordinates in the bits below, so the
    // opcode loop cannot cover them.
    EXPECT_TRUE(novixemu::is_known_display_list_word(dl::vertex(0, 0, 0, 0)));
    EXPECT_TRUE(novixemu::is_known_display_list_word(dl::fine(0, 0)));
    // 0x27 is the first value past the last opcode, 0x26.
    EXPECT_FALSE(novixemu::is_known_display_list_word(0x27000000));
}

}  // namespace
}  // namespace render_test
