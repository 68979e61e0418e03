#include "render/blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using novixemu::blend_channel;
using novixemu::blend_rgb;

TEST(Blend, EveryChannelTripleRoundsExactly) {
    int wrong = 0;
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t s = 0; s < 256; ++s) {
            for (uint32_t d = 0; d < 256; ++d) {
                const uint32_t expected = (s * a + d * (255 - a) + 127) / 255;
                if (blend_channel(s, d, a) != expected && ++wrong < 5) {
                    ADD_FAILURE() << "src " << s << " dst " << d << " alpha " << a;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Blend, WholePixelsBlendLikeTheirChannels) {
    // Colours whose channels differ, so a carry between the lanes would show.
    const uint32_t colours[] = {0x000000, 0xFFFFFF, 0xDBB496, 0x373737,
                                0x01FF00, 0xFF00FF, 0x80017F, 0x7F80FE};
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t s : colours) {
            for (uint32_t d : colours) {
                uint32_t expected = 0;
                for (int shift : {0, 8, 16}) {
                    expected |= blend_channel(s >> shift & 0xFF, d >> shift & 0xFF, a) << shift;
                }
                ASSERT_EQ(blend_rgb(s, d, a), expected)
                    << std::hex << s << " over " << d << std::dec << " alpha " << a;
            }
        }
    }
    EXPECT_EQ(blend_rgb(0xDBB496, 0x123456, 255), 0xDBB496u);
    EXPECT_EQ(blend_rgb(0xDBB496, 0x123456, 0), 0x123456u);
}

}  // namespace

namespace {

TEST(Blend, SolidSpansBlendEveryPixelExactlyAtEveryAlpha) {
    // A whole row of varied colours under a translucent solid span (the title's sheet takes a
    // vectorised path): each pixel must equal blend_rgb of it, for every alpha.
    std::vector<uint32_t> rgb(size_t(novixemu::PANEL_WIDTH) * novixemu::PANEL_HEIGHT);
    std::vector<uint8_t> tag(rgb.size());
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (int x = 0; x < novixemu::PANEL_WIDTH; ++x)
            rgb[size_t(x)] = uint32_t(x) * 2654435761u & 0xFFFFFF;
        novixemu::SolidPainter painter({rgb.data(), tag.data()},
                                       {0xDBB496, uint8_t(alpha), 7, true});
        painter.span(0, 3, novixemu::PANEL_WIDTH, nullptr);  // an odd start and length
        for (int x = 0; x < novixemu::PANEL_WIDTH; ++x) {
            const uint32_t before = uint32_t(x) * 2654435761u & 0xFFFFFF;
            const uint32_t expected = x < 3 ? before : blend_rgb(0xDBB496, before, alpha);
            ASSERT_EQ(rgb[size_t(x)], expected) << "pixel " << x << " alpha " << alpha;
        }
    }
}

TEST(Blend, CoverageSpansWeightAlphaByCoverageExactly) {
    // Every coverage value under every alpha, over a background that differs per pixel: colour
    // becomes blend_rgb(paint, background, alpha x coverage / 255), the tag goes where coverage
    // is at least 128.
    std::vector<uint32_t> rgb(size_t(novixemu::PANEL_WIDTH) * novixemu::PANEL_HEIGHT);
    std::vector<uint8_t> tag(rgb.size());
    std::vector<novixemu::Coverage8> coverage(256);
    for (int c = 0; c < 256; ++c)
        coverage[size_t(c)] = novixemu::Coverage8(c);
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (int x = 0; x < 256; ++x)
            rgb[size_t(x)] = uint32_t(x) * 2654435761u & 0xFFFFFF;
        std::fill(tag.begin(), tag.end(), uint8_t(0));
        novixemu::SolidPainter painter({rgb.data(), tag.data()},
                                       {0x2080FF, uint8_t(alpha), 9, true});
        painter.span(0, 0, 256, coverage.data());
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t before = c * 2654435761u & 0xFFFFFF;
            const uint32_t a = novixemu::mul255(alpha, c);
            ASSERT_EQ(rgb[c], blend_rgb(0x2080FF, before, a))
                << "coverage " << c << " alpha " << alpha;
            ASSERT_EQ(tag[c], c >= 128 ? 9 : 0) << "coverage " << c;
        }
    }
}

}  // namespace
