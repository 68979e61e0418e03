// The gauges' value rules: touch x to value, the easing of the random gauge, needle angles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "screens/gauges.h"

namespace {

uint32_t touch_at(int32_t x, int32_t y) {
    return uint32_t(uint16_t(x)) << 16 | uint16_t(y);
}

TEST(TouchGauge, FollowsTheTouchXAcrossTheScreen) {
    struct Case {
        const char* name;
        uint32_t position;
        int32_t value;
    };
    const Case cases[] = {
        {"left edge", touch_at(0, 100), 0},
        {"one pixel in", touch_at(1, 100), 10},
        {"middle", touch_at(240, 100), 4490},
        {"last pixel", touch_at(479, 100), 8970},
        {"right edge", touch_at(480, 100), 8990},
        {"beyond the right edge", touch_at(1000, 0), 8990},
        {"largest x", touch_at(32767, 0), 8990},
        // Left of the panel the raw rule would give -10 and lower: held at 0.
        {"one pixel left", touch_at(-1, 100), 0},
        {"far left", touch_at(-480, 100), 0},
        {"no touch", 0x80008000, 0},
        {"no touch, y set", 0x80000123, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(touch_gauge_value(c.position), c.value) << c.name;
    }
}

TEST(RandomGauge, EasesASixteenthOfTheWayAndComesToRestShortOfTheTarget) {
    int32_t e = RANDOM_GAUGE_START.eased;
    const int32_t t = RANDOM_GAUGE_START.target;
    ASSERT_EQ(e, 0);
    ASSERT_EQ(t, 4500);
    const int32_t first[] = {281, 544, 791, 1022};
    int frame = 0;
    for (int32_t expected : first) {
        e = ease_toward(e, t);
        ++frame;
        EXPECT_EQ(e, expected) << "frame " << frame;
    }
    while (frame < 96) {
        e = ease_toward(e, t);
        ++frame;
    }
    EXPECT_EQ(e, 4484) << "frame 96";
    EXPECT_EQ(ease_toward(e, t), 4485) << "frame 97";
    EXPECT_EQ(ease_toward(4485, t), 4485) << "at rest";

    int32_t down = 8999;
    for (int i = 0; i < 200; ++i) {
        down = ease_toward(down, 0);
    }
    EXPECT_EQ(down, 15);
}

// The rand() rule, checked against the same sequence of rand() values: one call per frame,
// a second one for the new target when the first is a multiple of 60, the new target acting from
// the next frame on.
TEST(RandomGauge, DrawsANewTargetOnceInSixtyCalls) {
    constexpr unsigned SEED = 12345;
    constexpr int FRAMES = 3000;
    std::srand(SEED);
    RandomGauge gauge = RANDOM_GAUGE_START;
    std::vector<RandomGauge> seen;
    for (int i = 0; i < FRAMES; ++i) {
        const int32_t shown = step_random_gauge(&gauge);
        EXPECT_EQ(shown, gauge.eased);
        seen.push_back(gauge);
    }

    std::srand(SEED);
    int32_t e = 0, t = 4500, draws = 0;
    for (int i = 0; i < FRAMES; ++i) {
        e += (t - e) / 16;
        if (std::rand() % 60 == 0) {
            t = std::rand() % 9000;
            ++draws;
        }
        ASSERT_EQ(seen[size_t(i)].eased, e) << "frame " << i + 1;
        ASSERT_EQ(seen[size_t(i)].target, t) << "frame " << i + 1;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 9000);
    }
    EXPECT_GT(draws, 10);
}

TEST(NeedleAngle, SpansTheScaleFromMinusToPlus4096) {
    struct Case {
        int32_t value;
        int32_t angle;
    };
    const Case cases[] = {
        {0, -4096}, {100, -4004}, {4490, -9},   {4499, 0},
        {4500, 0},  {4501, 0},    {8990, 4086}, {9000, 4096},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(needle_angle(c.value), c.angle) << "value " << c.value;
    }
}

}  // namespace
