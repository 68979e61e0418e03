// The quarter-wave sine and the dial points, against values worked out by hand from the table.
#include <gtest/gtest.h>

#include <cstdint>

#include "assets/sine_table.h"
#include "screens/dial_geometry.h"

namespace {

// Entry 128 is the peak, 32767. The table goes one entry further, where the wave is already
// falling: entry 129 equals entry 127.
TEST(SineTable, HoldsTheTruncatedQuarterWave) {
    const int16_t first[] = {0, 402, 804, 1206, 1607, 2009, 2410, 2811, 3211};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(sine_table[i], first[i]) << "entry " << i;
    }
    const int16_t last[] = {32744, 32757, 32764, 32767, 32764};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sine_table[125 + i], last[i]) << "entry " << 125 + i;
    }
    // Covers the entries not listed above. It stops at the peak because entry 129 is lower.
    for (int i = 1; i <= 128; ++i) {
        EXPECT_LE(sine_table[i - 1], sine_table[i]) << "entry " << i;
    }
}

// A full turn is 0x10000, and table entries lie 0x80 apart. Angle 0x7F gives 402 * 127 / 128 =
// 398.86, cut to 398. Negative results are cut toward zero as well: 0x8001 gives -3.
TEST(SineQ15, InterpolatesAndMirrorsTheQuarterWave) {
    struct Case {
        uint16_t angle;
        int32_t sine;
    };
    const Case cases[] = {
        {0, 0},           {1, 3},           {0x7F, 398},     {0x80, 402},
        {0x2000, 23169},  {0x3FFF, 32766},  {0x4000, 32767}, {0x4001, 32766},
        {0x6000, 23169},  {0x7FFF, 3},      {0x8000, 0},     {0x8001, -3},
        {0xC000, -32767}, {0xF000, -12539}, {0xFFFF, -3},    {uint16_t(-4096), -12539},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sine_q15(c.angle), c.sine) << "angle 0x" << std::hex << c.angle;
    }
}

// Results are in sixteenths of a pixel. Two gauges put the centre at x 1920 (120 pixels) and y
// 4800 (300 pixels). Straight up, radius 220 is 3520 sixteenths, but the peak sine is 32767 of
// 32768, so the offset rounds down to 3519 and y is 4800 - 3519 = 1281. Rounding toward minus
// infinity makes left and right differ: radius 100 reaches 1599 to the right but 1600 to the left.
TEST(DialPoint, MapsRadiusAndAngleAroundTheCurrentDialCentre) {
    struct Case {
        const char* name;
        uint8_t count;
        int32_t origin_x;
        int32_t radius;
        uint16_t angle;
        int32_t x, y;
    };
    const Case cases[] = {
        {"straight up", 2, 0, 220, 0, 1920, 1281},
        // The x offset -1,346.96 rounds toward minus infinity.
        {"scale's left end", 2, 0, 220, 0xF000, 573, 1549},
        {"needle base", 2, 0, 170, 0xFF60, 1878, 2081},
        {"right gauge tip", 2, 240, 235, 0, 5760, 1041},
        {"right gauge number", 2, 240, 260, 0xF000, 4168, 957},
        {"right gauge scale end", 2, 240, 260, 0x1000, 7351, 957},
        {"quarter turn right", 2, 0, 100, 0x4000, 3519, 4800},
        {"quarter turn left", 2, 0, 100, 0xC000, 320, 4800},
        {"half turn", 2, 0, 100, 0x8000, 1920, 6400},
        {"one gauge", 1, 0, 220, 0, 3840, 1281},
        {"three gauges", 3, 0, 220, 0, 1280, 1281},
    };
    for (const Case& c : cases) {
        // dial_point takes the centre from these two globals, so they must be set before the call.
        gauge_count = c.count;
        gauge_origin_x = c.origin_x;
        int32_t x = 0, y = 0;
        dial_point(c.radius, c.angle, &x, &y);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
    // The globals outlive this test, so they are put back to zero for whatever runs next in the
    // same process.
    gauge_count = 0;
    gauge_origin_x = 0;
}

}  // namespace
