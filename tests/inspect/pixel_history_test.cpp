// Pixel histories of small lists whose every value is worked out by hand from the chip's rules:
// coverage c = clamp(r + 0.5 - d, 0, 1) at the pixel's centre, blend (src a + dst (255 - a) +
// 127) / 255, the tag where coverage is at least one half.
#include <gtest/gtest.h>

#include "recorded_chip.h"

namespace {

using namespace novixemu;
using namespace novixemu::inspect;
using inspect_test::RecordedChip;

// White on black, tag 7: a 2-pixel-wide line (pen radius 1 px) along y = 50.5 px from x = 100 to
// x = 200. Words: 0 clear colour, 1 clear, 2 tag, 3 begin, 4 first vertex, 5 second vertex.
std::vector<uint32_t> line_list(std::vector<uint32_t> before = {}) {
    std::vector<uint32_t> words = before;
    const std::vector<uint32_t> rest = {dl_word(DL_CLEAR_RGB, 0x000000),
                                        dl_word(DL_CLEAR_BUFFERS, 7),
                                        dl_word(DL_SET_TAG, 7),
                                        dl_word(DL_BEGIN_PRIMS, PRIM_LINES),
                                        dl_vertex_fine_word(100 * 16, 808),
                                        dl_vertex_fine_word(200 * 16, 808)};
    words.insert(words.end(), rest.begin(), rest.end());
    return words;
}

struct Case {
    const char* name;
    int x, y;
    uint32_t last_writer;  // the word that changed the colour last
    uint8_t coverage;      // its coverage there
    uint32_t colour;       // the pixel's colour at the end
    uint8_t tag;
};

// Row 50's centre lies on the axis (d = 0: c = 1.5, full); rows 49 and 51 are 1 px off (c = 0.5,
// 128, and 255 x 128 / 255 = 128 grey, tag written at exactly one half); row 52 is out of reach.
TEST(PixelHistory, ALinesPixelsNameTheLineWithTheirCoverageAndColour) {
    const Case cases[] = {
        {"on the axis", 150, 50, 5, 255, 0xFFFFFF, 7},
        {"half a pen off", 150, 51, 5, 128, 0x808080, 7},
        {"the other side", 150, 49, 5, 128, 0x808080, 7},
    };
    RecordedChip rc;
    Inspector in = Inspector::of(rc.show(line_list()));
    for (const Case& c : cases) {
        PixelHistory h;
        ASSERT_TRUE(in.pixel_history(c.x, c.y, h)) << c.name;
        ASSERT_GE(h.last_writer, 0) << c.name;
        const PixelEvent& e = h.events[size_t(h.last_writer)];
        EXPECT_EQ(e.word_index, c.last_writer) << c.name;
        EXPECT_EQ(e.coverage, c.coverage) << c.name;
        EXPECT_EQ(e.before, 0u) << c.name;
        EXPECT_EQ(e.after, c.colour) << c.name;
        EXPECT_EQ(h.final_rgb, c.colour) << c.name;
        EXPECT_EQ(h.final_tag, c.tag) << c.name;
        EXPECT_EQ(e.tag, TagOutcome::Written) << c.name;
    }
    // Row 52's centre is 2 px off the axis: c = 1 + 0.5 - 2 < 0. The line's row reaches the pixel
    // with coverage 0 and leaves it black.
    PixelHistory beyond;
    ASSERT_TRUE(in.pixel_history(150, 52, beyond));
    ASSERT_EQ(beyond.events.size(), 2u);
    EXPECT_EQ(beyond.events[0].word_index, 1u);
    EXPECT_EQ(beyond.events[1].word_index, 5u);
    EXPECT_EQ(beyond.events[1].coverage, 0);
    EXPECT_EQ(beyond.events[1].outcome, PixelOutcome::ZeroCoverage);
    EXPECT_EQ(beyond.events[1].tag, TagOutcome::UnderHalf);
    EXPECT_EQ(beyond.events[0].outcome, PixelOutcome::SameColour);  // black cleared to black
    EXPECT_EQ(beyond.last_writer, -1);
    EXPECT_EQ(beyond.final_rgb, 0u);
    EXPECT_FALSE(in.pixel_history(480, 0, beyond));
}

TEST(PixelHistory, AClippedPixelNamesTheClipThatKeptTheLineOff) {
    RecordedChip rc;
    // The clip (0, 0, 120 x 272) set before the clear: the clear and the line both stop at x 120.
    Inspector in = Inspector::of(
        rc.show(line_list({dl_word(DL_CLIP_ORIGIN, 0), dl_word(DL_CLIP_SIZE, 120u << 10 | 272u)})));
    PixelHistory h;
    ASSERT_TRUE(in.pixel_history(150, 50, h));
    ASSERT_EQ(h.events.size(), 2u);
    EXPECT_EQ(h.last_writer, -1);
    for (const PixelEvent& e : h.events) {
        EXPECT_TRUE(e.clipped);
        EXPECT_EQ(e.outcome, PixelOutcome::Clipped);
        EXPECT_EQ(e.state.clip.x0, 0);
        EXPECT_EQ(e.state.clip.x1, 120);
        EXPECT_EQ(e.after, e.before);
    }
    EXPECT_EQ(h.events[1].word_index, 7u);  // the line's second vertex
    // Inside the clip the same line draws.
    ASSERT_TRUE(in.pixel_history(110, 50, h));
    ASSERT_GE(h.last_writer, 0);
    EXPECT_EQ(h.events[size_t(h.last_writer)].word_index, 7u);
    EXPECT_EQ(h.final_rgb, 0xFFFFFFu);
}

// A 4 x 4 L8 bitmap at 0x1000 whose texel i is i x 17, drawn green at (20, 30): pixel (20 + u,
// 30 + v) shows texel 4v + u, alpha (4v + u) x 17 over black.
TEST(PixelHistory, ABitmapsPixelIsItsTexelAndTheCaptureHoldsOnlyTheBitmap) {
    RecordedChip rc;
    std::vector<uint8_t> texels(16);
    for (int i = 0; i < 16; ++i)
        texels[size_t(i)] = uint8_t(i * 17);
    rc.write_memory(0x1000, texels);
    const CaptureFile c =
        rc.show({dl_word(DL_CLEAR_BUFFERS, 7), dl_word(DL_RGB, 0x00FF00), dl_word(DL_USE_BITMAP, 3),
                 dl_word(DL_BITMAP_ADDR, 0x1000),
                 dl_word(DL_BITMAP_SHAPE, uint32_t(FORMAT_L8) << 19 | 4u << 9 | 4u),
                 dl_word(DL_BITMAP_DRAW_SIZE, 4u << 9 | 4u), dl_word(DL_BEGIN_PRIMS, PRIM_BITMAPS),
                 dl_vertex_cell_word(20, 30, 3, 0)});
    ASSERT_EQ(c.frame.memory.size(), 1u);
    EXPECT_EQ(c.frame.memory[0].address, 0x1000u);
    EXPECT_EQ(c.frame.memory[0].bytes, texels);
    Inspector in = Inspector::of(c);
    const struct {
        int u, v;
        uint32_t colour;
        PixelOutcome outcome;
    } texel_cases[] = {
        {2, 1, 0x006600, PixelOutcome::Changed},  // texel 6: alpha 102, 255 x 102 / 255 = 102
        {3, 3, 0x00FF00, PixelOutcome::Changed},  // texel 15: alpha 255
        {0, 0, 0x000000, PixelOutcome::TransparentTexel},
    };
    for (const auto& t : texel_cases) {
        PixelHistory h;
        ASSERT_TRUE(in.pixel_history(20 + t.u, 30 + t.v, h));
        ASSERT_FALSE(h.events.empty());
        const PixelEvent& e = h.events.back();
        EXPECT_EQ(e.word_index, 7u) << t.u << "," << t.v;
        EXPECT_TRUE(e.bitmap);
        EXPECT_EQ(e.coverage, uint8_t((4 * t.v + t.u) * 17));
        EXPECT_EQ(e.after, t.colour);
        EXPECT_EQ(e.outcome, t.outcome);
    }
    ASSERT_EQ(in.bitmaps().size(), 1u);
    EXPECT_EQ(in.bitmaps()[0].handle, 3u);
    EXPECT_EQ(in.bitmaps()[0].definition.address, 0x1000u);
    const Picture sheet = in.cell_picture(in.bitmaps()[0], 0);
    EXPECT_EQ(sheet.width, 4u);
    EXPECT_EQ(sheet.height, 4u);
    EXPECT_EQ(sheet.at(3, 3), 0xFFFFFFu);  // white ink at full alpha
}

// Why a word left the pixel as it was: alpha 0, the tag mask off, a colour it already had.
TEST(PixelHistory, AWordThatLeavesThePixelSaysWhy) {
    const uint32_t point_at_10_10[] = {dl_word(DL_BEGIN_PRIMS, PRIM_POINTS),
                                       dl_vertex_fine_word(10 * 16 + 8, 10 * 16 + 8)};
    struct WhyCase {
        const char* name;
        std::vector<uint32_t> state;
        uint32_t clear;
        PixelOutcome outcome;
        TagOutcome tag;
    };
    const WhyCase cases[] = {
        {"alpha 0",
         {dl_word(DL_ALPHA, 0), dl_word(DL_SET_TAG, 9)},
         0,
         PixelOutcome::AlphaZero,
         TagOutcome::Written},
        {"tag mask off",
         {dl_word(DL_TAG_MASK, 0), dl_word(DL_SET_TAG, 9)},
         0,
         PixelOutcome::Changed,
         TagOutcome::Masked},
        {"white over white",
         {dl_word(DL_SET_TAG, 0)},
         0xFFFFFF,
         PixelOutcome::SameColour,
         TagOutcome::Written},
    };
    for (const WhyCase& w : cases) {
        RecordedChip rc;
        std::vector<uint32_t> words{dl_word(DL_CLEAR_RGB, w.clear), dl_word(DL_CLEAR_BUFFERS, 7)};
        words.insert(words.end(), w.state.begin(), w.state.end());
        words.insert(words.end(), std::begin(point_at_10_10), std::end(point_at_10_10));
        Inspector in = Inspector::of(rc.show(words));
        PixelHistory h;
        ASSERT_TRUE(in.pixel_history(10, 10, h)) << w.name;
        ASSERT_EQ(h.events.size(), 2u) << w.name;
        const PixelEvent& e = h.events[1];
        EXPECT_EQ(e.coverage, 255) << w.name;
        EXPECT_EQ(e.outcome, w.outcome) << w.name;
        EXPECT_EQ(e.tag, w.tag) << w.name;
    }
}

}  // namespace
