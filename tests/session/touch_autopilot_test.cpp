// The autopilot's reading of a frame: where the largest tagged object is.
#include <gtest/gtest.h>

#include "render/renderer.h"
#include "session/touch/autopilot.h"

namespace novixemu {
namespace {

TEST(Autopilot, FindsTheCentreOfTheLargestTaggedObject) {
    static Frame frame;
    frame.tag.fill(0);
    EXPECT_FALSE(Autopilot::tagged_object_centre(frame));
    // Both corners are inclusive, so a span from 220 to 260 is 41 pixels wide and its centre falls
    // exactly on 240.
    auto fill = [&](int x0, int y0, int x1, int y1, uint8_t tag) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                frame.tag[size_t(y) * PANEL_WIDTH + size_t(x)] = tag;
        }
    };
    fill(220, 192, 260, 232, 0x50);
    // 16 pixels against 1681: the small patch must not move the centre.
    fill(0, 0, 3, 3, 0x07);
    std::optional<ScreenPoint> c = Autopilot::tagged_object_centre(frame);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->x, 240);
    EXPECT_EQ(c->y, 212);
    // Tag 0x07 now has 3637 pixels and wins. Its two separate patches count as one object, so the
    // centre is that of their joint bounds, x 0 to 470, giving 235.
    fill(400, 10, 470, 60, 0x07);
    c = Autopilot::tagged_object_centre(frame);
    EXPECT_EQ(c->x, (0 + 470) / 2);
}

}  // namespace
}  // namespace novixemu
