// Text and number layout against words worked out by hand from the metric block and the chip's
// field layout (cell vertex: x bits 21-29, y 12-20, handle 7-11, cell 0-6).
#include "core/text_layout.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace render_test {
namespace {

using Words = std::vector<uint32_t>;

// A bound font like the program's digit font: metric block at 0, 54 x 87 cells, code c 10 + c
// pixels wide for c < 128.
class BoundFontLayout : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        for (uint32_t c = 0; c < 128; ++c)
            memory->set_graphics_byte(c, uint8_t(10 + c % 50));
        poke(128, {2, 0, 0, 0, 27, 0, 0, 0, 54, 0, 0, 0, 87, 0, 0, 0, 0xF4, 0xDA, 0xFE, 0xFF});
    }
    static uint32_t width(uint8_t c) { return 10 + c % 50; }
    Words text(int16_t x, int16_t y, uint16_t options, std::string_view s) {
        Words w;
        novixemu::layout_text(*memory, {13, 0, x, y, options}, s, w);
        return w;
    }
};

TEST_F(BoundFontLayout, EachOptionPlacesTheTextAsWorkedOutByHand) {
    // "40": widths 10 + 52 % 50 = 12 and 10 + 48 % 50 = 58, total 70; height 87.
    struct Case {
        const char* name;
        uint16_t options;
        uint32_t x, y;  // corner of the first character
    };
    const Case cases[] = {
        {"none", 0x000, 100, 100},
        {"centre x", 0x200, 100 - 35, 100},
        {"centre y", 0x400, 100, 100 - 43},  // 87 / 2 rounds down
        {"centre both", 0x600, 65, 57},
        {"right", 0x800, 30, 100},
        {"right wins over centre x", 0xA00, 30, 100},
    };
    for (const Case& c : cases) {
        const Words expected = {0x1F000001, 0x80000000 | c.x << 21 | c.y << 12 | 13 << 7 | 52,
                                0x80000000 | (c.x + 12) << 21 | c.y << 12 | 13 << 7 | 48};
        EXPECT_EQ(text(100, 100, c.options, "40"), expected) << c.name;
    }
}

TEST_F(BoundFontLayout, CharactersWithoutACellAdvanceButDrawNothing) {
    // Code 5 (a control code) and code 200 (beyond the width table, so no width either).
    const Words w = text(10, 20, 0,
                         "A\x05\xC8"
                         "B");
    const uint32_t bx = 10 + width('A') + width(5);
    const Words expected = {0x1F000001, 0x80000000 | 10 << 21 | 20 << 12 | 13 << 7 | 'A',
                            0x80000000 | bx << 21 | 20 << 12 | 13 << 7 | 'B'};
    EXPECT_EQ(w, expected);
}

TEST_F(BoundFontLayout, PositionsOutsideTheCellVertexRangeUseAHandleCellAndFineVertex) {
    // x -20: "..": widths 10 + 46 = 56 each; the first '.' at -20, the second at 36.
    const Words w = text(-20, 300, 0, "..5");
    const Words expected = {
        0x1F000001,
        0x0500000D,                                           // dl_use_bitmap 13, once
        0x0600002E,                                           // dl_cell '.'
        0x40000000 | (uint32_t(-320) & 0x7FFF) << 15 | 4800,  // (-20, 300) in 1/16
        0x80000000 | 36 << 21 | 300 << 12 | 13 << 7 | '.',
        0x80000000 | 92 << 21 | 300 << 12 | 13 << 7 | '5',
    };
    EXPECT_EQ(w, expected);
    // y 600 does not fit 9 bits: every character goes fine, the cell changing only when needed.
    const Words tall = text(0, 600, 0, "11");
    const Words tall_expected = {0x1F000001, 0x0500000D, 0x06000031, 0x40000000 | 9600,
                                 0x40000000 | (width('1') * 16) << 15 | 9600};
    EXPECT_EQ(tall, tall_expected);
    // Beyond the fine range (-1024 .. 1023 pixels) a character cannot reach the panel.
    EXPECT_EQ(text(2000, 10, 0, "1"), Words{0x1F000001});
}

TEST_F(BoundFontLayout, TheSameCommandAlwaysAppendsTheSameWords) {
    Words first, second;
    novixemu::layout_number(*memory, {13, 0, 20, 160, 2}, 44, first);
    novixemu::layout_text(*memory, {13, 0, 106, 160, 0}, ".", first);
    novixemu::layout_number(*memory, {13, 0, 20, 160, 2}, 44, second);
    novixemu::layout_text(*memory, {13, 0, 106, 160, 0}, ".", second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), 5u);
}

TEST_F(BoundFontLayout, NumbersWithLeadingZerosSignsAndUnsignedValues) {
    struct Case {
        uint16_t options;
        int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {2, 5, "05"},
        {2, 0, "00"},
        {2, 89, "89"},
        {2, 123, "123"},
        {0, 0, "0"},
        {5, 42, "00042"},
        {0x100, -7, "-7"},
        {0x103, -7, "-007"},
        {0x100, 7, "7"},
        {0, -1, "4294967295"},
        {0x100, INT32_MIN, "-2147483648"},
        {31, 1, "0000000000000000000000000000001"},
    };
    for (const Case& c : cases) {
        Words number, text_words;
        novixemu::layout_number(*memory, {13, 0, 10, 10, c.options}, c.value, number);
        novixemu::layout_text(*memory, {13, 0, 10, 10, c.options}, c.text, text_words);
        EXPECT_EQ(number, text_words) << c.value << " with options " << c.options;
    }
}

TEST_F(RenderFixture, BuiltinFontsLayOutWithTheirOwnMetricBlocks) {
    for (const novixemu::BuiltinFont& f : novixemu::builtin_fonts()) {
        Words w;
        novixemu::layout_text(*memory, {f.font, f.metric_block_address, 240, 136, 0x600}, "Hi~", w);
        const uint32_t wh = memory->graphics_byte(f.metric_block_address + 'H');
        const uint32_t wi = memory->graphics_byte(f.metric_block_address + 'i');
        const uint32_t wt = memory->graphics_byte(f.metric_block_address + '~');
        const uint32_t x = 240 - (wh + wi + wt) / 2, y = 136 - f.cell_height / 2;
        const Words expected = {0x1F000001, 0x80000000 | x << 21 | y << 12 | f.font << 7 | 'H',
                                0x80000000 | (x + wh) << 21 | y << 12 | f.font << 7 | 'i',
                                0x80000000 | (x + wh + wi) << 21 | y << 12 | f.font << 7 | '~'};
        EXPECT_EQ(w, expected) << "font " << f.font;
        // Code 127 is past the built-in range: no vertex.
        Words del;
        novixemu::layout_text(*memory, {f.font, f.metric_block_address, 0, 0, 0}, "\x7F", del);
        EXPECT_EQ(del, Words{0x1F000001}) << "font " << f.font;
    }
}

}  // namespace
}  // namespace render_test
