#include "render/blend.h"

#include <gtest/gtest.h>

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
