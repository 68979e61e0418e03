// The panel's raw map and the touch registers computed from it.
#include <gtest/gtest.h>

#include "core/calibration.h"
#include "core/touch_panel.h"
#include "render/renderer.h"

namespace novixemu {
namespace {

// Worked for the centre: x is (119280 + 2040) / 256 = 473.9, so 474 + 62 = 536; y is (2400 -
// 66504) / 256 = -250.4, so -250 + 590 = 340.
TEST(TouchPanel, RawMapIsTheFixedSkewedMap) {
    // raw x = round((497 x + 15 y) / 256) + 62, raw y = round((10 x - 489 y) / 256) + 590,
    // halves rounded upward.
    struct Case {
        const char* name;
        ScreenTouch touch;
        RawTouch raw;
    } cases[] = {
        {"top left", {0, 0, true}, {62, 590, true}},
        {"centre", {240, 136, true}, {536, 340, true}},
        {"bottom right", {479, 271, true}, {1008, 91, true}},
        {"bottom left", {0, 271, true}, {78, 72, true}},
        {"not pressed", {240, 136, false}, {0, 0, false}},
    };
    for (const Case& c : cases) {
        RawTouch r = panel_raw_touch(c.touch);
        EXPECT_EQ(r.x, c.raw.x) << c.name;
        EXPECT_EQ(r.y, c.raw.y) << c.name;
        EXPECT_EQ(r.pressed, c.raw.pressed) << c.name;
    }
}

TEST(TouchPanel, RawYRunsAgainstTheScreenAndBothScalesAreNearTwo) {
    RawTouch a = panel_raw_touch({100, 50, true}), right = panel_raw_touch({200, 50, true}),
             down = panel_raw_touch({100, 150, true});
    // The slopes are 497 / 256 and -489 / 256. Rounding can shift a difference over 100 pixels by
    // up to one raw unit, or 0.01, which the tolerance absorbs.
    EXPECT_NEAR((right.x - a.x) / 100.0, 1.94, 0.02);
    EXPECT_NEAR((down.y - a.y) / 100.0, -1.91, 0.02);
    // The shear: moving along one screen axis moves both raw coordinates.
    EXPECT_NE(down.x, a.x);
    EXPECT_NE(right.y, a.y);
}

TEST(TouchPanel, TransformRegistersRoundAndSaturate) {
    // Coefficients are 16.16 fixed point, three for x and then three for y. In "half and offset",
    // x is 101 / 2 + 10 = 60.5, which rounds to 61, and y is 50 / 2 - 3 = 22. Halves go upward for
    // negatives too: -1.5 gives -1.
    struct Case {
        const char* name;
        TouchTransform t;
        int32_t raw_x, raw_y;
        int16_t x, y;
    } cases[] = {
        {"identity reports raw", {}, 536, 340, 536, 340},
        {"half and offset", {0x8000, 0, 10 << 16, 0, 0x8000, -(3 << 16)}, 101, 50, 61, 22},
        {"half rounds up at .5", {0x8000, 0, 0, 0, 0x8000, 0}, 3, -3, 2, -1},
        {"negative", {-0x10000, 0, 0, 0, 0x10000, 0}, 1, -1, -1, -1},
        {"saturates", {0x7FFFFFFF, 0, 0, 0, 0x7FFFFFFF, 0}, 1000, -1000, 32767, -32768},
    };
    for (const Case& c : cases) {
        TouchPosition p = transform_raw_touch(c.t, c.raw_x, c.raw_y);
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.y, c.y) << c.name;
    }
    EXPECT_EQ(pack_touch_position({-1, 2}), 0xFFFF0002u);
    // A negative y must stay within the low half and leave x, 0x01DF, intact.
    EXPECT_EQ(pack_touch_position({479, -32768}), 0x01DF8000u);
}

TEST(TouchPanel, RegistersReportNoTouchAndTheTagAtTheReportedPosition) {
    static Frame frame;
    // The static frame outlives a run of the test, so old tags are cleared in case it is repeated
    // in one process.
    frame.tag.fill(0);
    // A 25 x 25 button centred on (240, 212), the point touched below.
    for (int y = 200; y < 225; ++y) {
        for (int x = 228; x < 253; ++x)
            frame.tag[size_t(y) * PANEL_WIDTH + size_t(x)] = 0x50;
    }
    // The position lies on the button, so tag 0 here comes from the missing press alone.
    TouchRegisters none = sample_touch_registers({240, 212, false}, {}, frame);
    EXPECT_EQ(none.position, TOUCH_POSITION_NONE);
    EXPECT_EQ(none.tag, 0);
    EXPECT_FALSE(none.raw.pressed);

    // Uncalibrated, the chip reads raw units as pixels: the button's raw point lies off the panel.
    TouchRegisters raw = sample_touch_registers({240, 212, true}, {}, frame);
    // This gives (540, 194), and x is past the last column, 479.
    RawTouch r = panel_raw_touch({240, 212, true});
    EXPECT_EQ(raw.position, uint32_t(r.x) << 16 | uint32_t(r.y));
    EXPECT_EQ(raw.tag, 0);

    std::array<RawMean, 3> means;
    // One rounded reading per target serves as its mean.
    for (size_t i = 0; i < 3; ++i) {
        RawTouch t = panel_raw_touch({CALIBRATION_TARGETS[i].x, CALIBRATION_TARGETS[i].y, true});
        means[i] = {double(t.x), double(t.y)};
    }
    TouchTransform calibrated = *solve_touch_transform(CALIBRATION_TARGETS, means);
    TouchRegisters on = sample_touch_registers({240, 212, true}, calibrated, frame);
    // The solved transform must undo the skew to the exact pixel, although its input was rounded.
    EXPECT_EQ(on.position, 240u << 16 | 212u);
    EXPECT_EQ(on.tag, 0x50);
    EXPECT_EQ(sample_touch_registers({100, 100, true}, calibrated, frame).tag, 0);
}

}  // namespace
}  // namespace novixemu
