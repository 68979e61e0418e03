// The gauges' value rules: touch x to value, the easing of the random gauge, needle angles.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/platform_random.h"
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

// A random source that hands out the numbers of a case in turn.
std::vector<int> scripted_numbers;
size_t numbers_taken = 0;
int next_scripted_number() {
    return scripted_numbers.at(numbers_taken++);
}

// One frame's step with chosen random numbers: a first number that is a multiple of 60 draws a
// new target from a second, which first acts in the next frame's easing.
TEST(RandomGauge, DrawsANewTargetWhenTheFirstNumberIsAMultipleOfSixty) {
    struct Case {
        const char* name;
        RandomGauge before;
        std::vector<int> numbers;
        RandomGauge after;  // eased, target
        size_t taken;
    };
    const Case cases[] = {
        {"not a multiple: the target stays", {0, 4500}, {1}, {281, 4500}, 1},
        {"59 is not a multiple", {0, 4500}, {59}, {281, 4500}, 1},
        {"0 draws: the target is the second number", {0, 4500}, {0, 1234}, {281, 1234}, 2},
        {"120 draws; the new target is taken modulo 9000", {0, 4500}, {120, 9001}, {281, 1}, 2},
        {"the largest target", {0, 4500}, {60, 8999}, {281, 8999}, 2},
        {"the easing uses the old target", {4485, 4500}, {0, 0}, {4485, 0}, 2},
        {"easing down toward a new target", {8999, 0}, {7}, {8437, 0}, 1},
    };
    for (const Case& c : cases) {
        scripted_numbers = c.numbers;
        numbers_taken = 0;
        set_random_source(next_scripted_number);
        RandomGauge gauge = c.before;
        const int32_t shown = step_random_gauge(&gauge);
        set_random_source(nullptr);
        EXPECT_EQ(shown, c.after.eased) << c.name;
        EXPECT_EQ(gauge.eased, c.after.eased) << c.name;
        EXPECT_EQ(gauge.target, c.after.target) << c.name;
        EXPECT_EQ(numbers_taken, c.taken) << c.name;
    }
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
