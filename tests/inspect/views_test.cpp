// The inspector's views of captures recorded from small lists: the words grouped with their state
// and the commands that made them, the panel after a word with its shape outlined, the fault's
// FIFO decoded, and two captures compared.
#include <gtest/gtest.h>

#include "recorded_chip.h"

namespace {

using namespace novixemu;
using namespace novixemu::inspect;
using emulator_test::text_bytes;
using inspect_test::CMD;
using inspect_test::RecordedChip;

// CC_LIST_START, three words, CC_PRINT_TEXT "Hi" in font 26 at (40, 20), dl_list_end, swap.
CaptureFile text_capture(RecordedChip& rc) {
    rc.send({CMD(CC_LIST_START), dl_word(DL_CLEAR_RGB, 0x102030), dl_word(DL_CLEAR_BUFFERS, 7),
             dl_word(DL_RGB, 0xFFFF00)});
    std::vector<uint8_t> print = inspect_test::le_bytes({CMD(CC_PRINT_TEXT), 20u << 16 | 40u, 26u});
    const std::vector<uint8_t> text = text_bytes("Hi");
    print.insert(print.end(), text.begin(), text.end());
    rc.send_bytes(print);
    rc.send({DL_WORD_LIST_END, CMD(CC_LIST_SWAP)});
    return rc.frame();
}

TEST(Views, TheCommandsThatBuiltAListEachWithTheirWords) {
    RecordedChip rc;
    Inspector in = Inspector::of(text_capture(rc));
    const std::vector<CommandView> commands = in.commands();
    // The three words through the FIFO, the text's words, the end through the FIFO again.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, ListOrigin::Kind::Words);
    EXPECT_EQ(commands[0].fifo_offset, 4u);
    ASSERT_EQ(commands[0].words.size(), 1u);
    EXPECT_EQ(commands[0].words[0].first, 0u);
    EXPECT_EQ(commands[0].words[0].last, 2u);
    EXPECT_EQ(commands[1].kind, ListOrigin::Kind::Command);
    EXPECT_EQ(commands[1].fifo_offset, 16u);
    EXPECT_EQ(commands[1].text, "CC_PRINT_TEXT x=40 y=20 font=26 options=0x0000 \"Hi\"");
    ASSERT_EQ(commands[1].words.size(), 1u);
    // dl_begin_prims and one cell vertex a character.
    EXPECT_EQ(commands[1].words[0].first, 3u);
    EXPECT_EQ(commands[1].words[0].last, 5u);
    EXPECT_EQ(in.list().words[4].origin, in.list().words[5].origin);
    // The text drew font 26's cells for 'H' and 'i', and only those cells are in the capture.
    ASSERT_EQ(in.bitmaps().size(), 1u);
    EXPECT_EQ(in.bitmaps()[0].handle, 26u);
    EXPECT_EQ(in.bitmaps()[0].cells, (std::vector<uint32_t>{'H', 'i'}));
    const BitmapHandle& font = in.bitmaps()[0].definition;
    size_t bytes = 0;
    for (const MemoryRange& r : in.capture().frame.memory)
        bytes += r.bytes.size();
    EXPECT_EQ(bytes, 2 * size_t(font.stride_bytes) * font.layout_height);
    EXPECT_EQ(in.memory_reads().size(), 2u);
}

TEST(Views, WordsGroupByPrimitiveWithTheStateTheyLeave) {
    RecordedChip rc;
    Inspector in = Inspector::of(text_capture(rc));
    const ListView& v = in.list();
    ASSERT_EQ(v.words.size(), 7u);
    ASSERT_EQ(v.groups.size(), 3u);
    EXPECT_EQ(v.groups[0].primitive, 0);  // the clears and the colour
    EXPECT_EQ(v.groups[1].primitive, PRIM_BITMAPS);
    EXPECT_EQ(v.groups[1].first, 3u);
    EXPECT_EQ(v.groups[1].last, 5u);
    EXPECT_EQ(v.groups[2].first, 6u);  // dl_list_end
    EXPECT_EQ(v.words[2].text, "dl_rgb 0xFFFF00");
    EXPECT_EQ(v.words[2].state.rgb, 0xFFFF00u);
    EXPECT_EQ(v.words[1].drawn.x1 - v.words[1].drawn.x0, PANEL_WIDTH);
    EXPECT_FALSE(v.words[4].drawn.empty());
    EXPECT_GE(v.words[4].drawn.x0, 40);
    // After word 4 ('H') the panel has the 'H' and not yet the 'i', and the outline is the H's.
    const Picture after = in.panel_after(4, false), whole = in.panel();
    const PixelBox h = in.outline_of(4), i = v.words[5].drawn;
    ASSERT_FALSE(i.empty());
    bool i_missing = true;
    for (int y = i.y0; y < i.y1; ++y) {
        for (int x = i.x0; x < i.x1; ++x)
            i_missing = i_missing && after.at(uint32_t(x), uint32_t(y)) == 0x102030;
    }
    EXPECT_TRUE(i_missing);
    EXPECT_NE(whole.rgb, after.rgb);
    const Picture outlined = in.panel_after(4);
    EXPECT_EQ(outlined.at(uint32_t(h.x0 - 1), uint32_t(h.y0 - 1)), 0xFF00FFu);
}

// With frames recorded, the capture is the record of the frame on the panel; without, the fault
// draws that frame again from what it was drawn with: both are the same capture.
TEST(Views, AFaultsCaptureHoldsThePanelAndTheFifoAroundTheFaultingCommandDecoded) {
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "frames recorded" : "frames not recorded");
        RecordedChip rc;
        rc.chip->set_frame_recording(recording);
        rc.send({CMD(CC_LIST_START), dl_word(DL_CLEAR_RGB, 0x400000), dl_word(DL_CLEAR_BUFFERS, 7),
                 DL_WORD_LIST_END, CMD(CC_LIST_SWAP)});
        rc.chip->run_frame();
        rc.chip->run_coprocessor();
        // CC_APPEND_LIST of 6 bytes: not whole words.
        rc.send({CMD(CC_LIST_START), dl_word(DL_RGB, 0x123456), CMD(CC_APPEND_LIST), 0x1000, 6,
                 CMD(CC_LIST_SWAP)});
        ASSERT_TRUE(rc.chip->faulted());
        CaptureFile c;
        std::string error;
        ASSERT_TRUE(decode_capture(rc.chip->fault_capture("test"), c, error)) << error;
        ASSERT_TRUE(c.fault.has_value());
        EXPECT_EQ(c.fault->command, "CC_APPEND_LIST");
        EXPECT_NE(c.fault->reason.find("not a multiple of 4"), std::string::npos);
        EXPECT_EQ(c.fault->list_building, (std::vector<uint32_t>{dl_word(DL_RGB, 0x123456)}));
        // The frame on the panel: the last list shown, frame 1.
        EXPECT_EQ(c.frame.frame, 1u);
        EXPECT_EQ(c.fault->frame, 1u);
        EXPECT_EQ(Inspector::of(c).panel().at(0, 0), 0x400000u);
        const std::vector<FifoEntry> fifo = Inspector::of(c).fault_fifo();
        std::vector<std::string> texts;
        bool faulting_is_append = false;
        for (const FifoEntry& e : fifo) {
            texts.push_back(e.text);
            if (e.faulting)
                faulting_is_append = e.text == "CC_APPEND_LIST address=0x001000 count=6";
        }
        EXPECT_TRUE(faulting_is_append) << ::testing::PrintToString(texts);
        // The bytes before it, from the last list on, and the swap the chip never took after it.
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts.back(), "CC_LIST_SWAP");
        EXPECT_NE(std::find(texts.begin(), texts.end(), "dl_rgb 0x123456"), texts.end());
    }
}

TEST(Views, TwoCapturesComparedGiveTheWordsAndPixelsThatDiffer) {
    RecordedChip rc;
    const std::vector<uint32_t> square = {dl_word(DL_CLEAR_BUFFERS, 7),
                                          dl_word(DL_RGB, 0xFF0000),
                                          dl_word(DL_BEGIN_PRIMS, PRIM_RECTANGLES),
                                          dl_word(DL_LINE_THICKNESS, 0),
                                          dl_vertex_fine_word(100 * 16, 100 * 16),
                                          dl_vertex_fine_word(110 * 16, 110 * 16)};
    Inspector a = Inspector::of(rc.show(square));
    std::vector<uint32_t> moved = square;
    moved[1] = dl_word(DL_RGB, 0x00FF00);                     // one word changed
    moved.insert(moved.begin() + 2, dl_word(DL_ALPHA, 255));  // one inserted
    Inspector b = Inspector::of(rc.show(moved));
    const CaptureDiff d = a.diff(b);
    ASSERT_EQ(d.words.size(), 2u);
    EXPECT_EQ(d.words[0].a_index, 1);
    EXPECT_EQ(d.words[0].b_index, 1);
    EXPECT_EQ(d.words[1].a_index, -1);
    EXPECT_EQ(d.words[1].b_index, 2);
    // The box from (100, 100) to (110, 110) with a pen of radius 0: pixel centres inside it are
    // covered in full (the distance inside counts as negative), the next ones out, half a pixel
    // off its edge, get 0.5 - 0.5 = nothing. Exactly the 10 x 10 pixels differ.
    EXPECT_EQ(d.pixels.x0, 100);
    EXPECT_EQ(d.pixels.x1, 110);
    EXPECT_EQ(d.pixels.y0, 100);
    EXPECT_EQ(d.pixels.y1, 110);
    EXPECT_EQ(d.differing_pixels, 100u);
    EXPECT_EQ(a.diff(a).differing_pixels, 0u);
    EXPECT_TRUE(a.diff(a).words.empty());
}

}  // namespace
