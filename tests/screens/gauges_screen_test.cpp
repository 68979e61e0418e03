// run_gauges' traffic: the set-up batches, the captured faces and the frames.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/digit_font.h"
#include "command/words.h"
#include "host/registers.h"
#include "screen_traffic.h"
#include "screens/dial_geometry.h"
#include "screens/gauges.h"

namespace {

using screen_test::append;
using screen_test::text_words;
using screen_test::Words;

uint32_t vertex(int32_t radius, int32_t angle) {
    int32_t x = 0, y = 0;
    dial_point(radius, uint16_t(angle), &x, &y);
    return 0x40000000 | (uint32_t(x) & 0x7FFF) << 15 | (uint32_t(y) & 0x7FFF);
}

// Dial unit d's angle, and the angles of the minor ticks 1..4 degrees past it.
int32_t major_angle(int32_t d) {
    return (d - 45) * 32768 / 360;
}
int32_t minor_angle(int32_t d, int32_t k) {
    return (d - 43 + 2 * k) * 32768 / 360;
}

Words tick_colour(int32_t d) {
    if (d == 0) {
        return {0x04C8FFC8};
    }
    if (d == 60) {
        return {0x04FFFF00};
    }
    if (d == 80) {
        return {0x04FF0000};
    }
    return {};
}

Words face(int32_t gauge) {
    const int32_t x0 = 240 * gauge;
    gauge_count = 2;
    gauge_origin_x = x0;
    Words w = {gauge == 0 ? 0x1B00140Au : 0x1B01F40Au, 0x1C0370A0, 0x26000007, 0x1F000003,
               0x0E00000A};
    for (int32_t d = 0; d <= 80; d += 10) {
        append(w, tick_colour(d));
        for (int32_t k = 0; k < 4; ++k) {
            append(w, {vertex(220, minor_angle(d, k)), vertex(240, minor_angle(d, k))});
        }
    }
    w.push_back(0x0E000010);
    for (int32_t d = 0; d <= 90; d += 10) {
        append(w, tick_colour(d));
        append(w, {vertex(220, major_angle(d)), vertex(250, major_angle(d))});
    }
    w.push_back(0x04FFFFFF);
    for (int32_t d = 0; d <= 90; d += 10) {
        int32_t x = 0, y = 0;
        dial_point(260, uint16_t(major_angle(d)), &x, &y);
        append(w, {0xFFFFFF2E, uint32_t(x >> 4) | uint32_t(y >> 4) << 16, 0x0600001A, uint32_t(d)});
    }
    append(w, {0xFFFFFF0C, gauge == 0 ? 0x00780078u : 0x00780168u, 0x0200001C});
    append(w, text_words(gauge == 0 ? "X Position" : "Random"));
    return w;
}

Words faces_batch() {
    Words w = {0xFFFFFF00, 0x02373737, 0x26000007, 0x02000000};
    append(w, face(0));
    append(w, face(1));
    return w;
}

Words gauge_words(int32_t gauge, int32_t value, int32_t needle_z) {
    const bool right = gauge == 1;
    gauge_origin_x = 240 * gauge;
    Words w = {right ? 0x1B01F40Au : 0x1B00140Au, 0x1C037078, 0x04FFFFFF, 0x1F000003, 0x0E00000A};
    for (int32_t j = -5; j <= 5; ++j) {
        append(w, {vertex(170, needle_z + 32 * j), vertex(235, needle_z)});
    }
    append(w, {right ? 0x1B01F496u : 0x1B001496u, 0x1C037061, 0x26000007, 0x04FF0000});
    append(w, {0xFFFFFF2E, right ? 0x00A00104u : 0x00A00014u, 0x0002000D, uint32_t(value / 100)});
    append(w, {0xFFFFFF0C, right ? 0x00A0015Au : 0x00A0006Au, 0x0000000D});
    append(w, text_words("."));
    append(w, {0xFFFFFF2E, right ? 0x00A00164u : 0x00A00074u, 0x0002000D, uint32_t(value % 100)});
    return w;
}

Words frame(uint32_t face_list_size, int32_t value0, int32_t z0, int32_t value1, int32_t z1) {
    Words w = {0xFFFFFF00, 0xFFFFFF1E, 100000, face_list_size};
    append(w, gauge_words(0, value0, z0));
    append(w, gauge_words(1, value1, z1));
    append(w, {0x00000000, 0xFFFFFF01});
    return w;
}

uint32_t touch_at(int32_t x, int32_t y) {
    return uint32_t(uint16_t(x)) << 16 | uint16_t(y);
}

class GaugesTraffic : public screen_test::ScreenTraffic {};

TEST_F(GaugesTraffic, LoadsTheFontBuildsTheFacesAndCapturesThem) {
    fake_chip::script_reads(REG_LIST_FILL, {5000});
    const uint32_t face_list_size = load_gauges_screen();
    EXPECT_EQ(face_list_size, 5000u);
    EXPECT_EQ(gauge_count, 2);

    const auto& publishes = fake_chip::publishes();
    ASSERT_EQ(publishes.size(), 10u);
    EXPECT_EQ(publishes[0].words(), (Words{0xFFFFFF00, 0xFFFFFF1B, 0, 0, 10240}));
    EXPECT_EQ(publishes[0].bytes.size(), 20u);
    EXPECT_EQ(publishes[1].words(), Words{0xFFFFFF22});
    EXPECT_EQ(publishes[2].words(), Words{0});
    // The stream with its exact length; the write offset then rounds up to the next word.
    const size_t stream_size = size_t(digit_font_compressed_size);
    ASSERT_EQ(publishes[3].bytes.size(), (stream_size + 3) / 4 * 4);
    EXPECT_TRUE(std::equal(digit_font_compressed, digit_font_compressed + stream_size,
                           publishes[3].bytes.begin()));
    const Words binding = {0xFFFFFF00, 0xFFFFFF2B, 13,         0,          0x0500000D,
                           0x010EDAF0, 0x07103657, 0x08006C57, 0x00000000, 0xFFFFFF01};
    EXPECT_EQ(publishes[4].words(), binding);
    EXPECT_EQ(publishes[4].bytes.size(), 40u);
    EXPECT_EQ(publishes[5].words(), faces_batch());
    EXPECT_EQ(publishes[5].bytes.size(), 1220u);
    EXPECT_EQ(publishes[6].words(), Words{0xFFFFFF1D});
    EXPECT_EQ(publishes[7].words(), Words{100000});
    EXPECT_EQ(publishes[8].words(), Words{0x100000});
    EXPECT_EQ(publishes[9].words(), Words{5000});

    // The list length is read once the faces' flush has drained, before the copy goes out.
    const std::vector<std::string> trace = fake_chip::trace();
    const auto faces_write = std::find_if(trace.begin(), trace.end(), [](const std::string& l) {
        return l.find(": 1220 bytes") != std::string::npos;
    });
    const auto fill_read = std::find(trace.begin(), trace.end(), "R 1024ec: 88 13");
    ASSERT_NE(faces_write, trace.end());
    ASSERT_NE(fill_read, trace.end());
    EXPECT_LT(faces_write, fill_read);
    EXPECT_EQ(command_buffer.cmd_fill, 0u);
}

// A few face words worked out by hand from the dial geometry.
TEST_F(GaugesTraffic, FaceWordsMatchHandWorkedPoints) {
    const Words w = faces_batch();
    // Gauge 0's first major tick, at dial unit 0 (angle 0xF000): (573, 1549) to (389, 1105).
    const Words left_major = {0x04C8FFC8, 0x40000000 | 573 << 15 | 1549,
                              0x40000000 | 389 << 15 | 1105};
    EXPECT_NE(std::search(w.begin(), w.end(), left_major.begin(), left_major.end()), w.end());
    // Gauge 1's numbers 0 and 90 centre on (260, 59) and (459, 59).
    const Words zero = {0xFFFFFF2E, 0x003B0104, 0x0600001A, 0};
    const Words ninety = {0xFFFFFF2E, 0x003B01CB, 0x0600001A, 90};
    EXPECT_NE(std::search(w.begin(), w.end(), zero.begin(), zero.end()), w.end());
    EXPECT_NE(std::search(w.begin(), w.end(), ninety.begin(), ninety.end()), w.end());
}

TEST_F(GaugesTraffic, FrameShowsTheTouchAndTheEasedValue) {
    struct Case {
        const char* name;
        uint32_t touch;
        RandomGauge random;
        int32_t value0, z0, value1, z1;
    };
    const Case cases[] = {
        {"touch in the middle, random at rest",
         touch_at(240, 100),
         {4500, 4500},
         4490,
         -9,
         4500,
         0},
        {"no touch, random starting", 0x80008000, RANDOM_GAUGE_START, 0, -4096, 281, -3840},
        {"touch left of the panel", touch_at(-1, 100), {8999, 0}, 0, -4096, 8437, 3583},
        {"touch at the right edge", touch_at(480, 5), {505, 505}, 8990, 4086, 505, -3636},
    };
    for (const Case& c : cases) {
        SetUp();
        fake_chip::script_reads(REG_TOUCH_POSITION, {c.touch});
        gauge_count = 2;
        RandomGauge random = c.random;
        run_gauges_frame(&random, 3000);
        EXPECT_EQ(random.eased, c.value1) << c.name;
        const auto& publishes = fake_chip::publishes();
        ASSERT_EQ(publishes.size(), 1u) << c.name;
        EXPECT_EQ(publishes[0].bytes.size(), 368u) << c.name;
        EXPECT_EQ(publishes[0].words(), frame(3000, c.value0, c.z0, c.value1, c.z1)) << c.name;
        // One 32-bit touch read per frame, before the frame goes out.
        const std::vector<std::string> trace = fake_chip::trace();
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [](const std::string& l) { return l.rfind("R 102510:", 0) == 0; }),
                  1)
            << c.name;
    }
}

// The needle's tip for value 4,500 points straight up from each dial centre.
TEST_F(GaugesTraffic, NeedleTipForTheMiddleOfTheScale) {
    fake_chip::script_reads(REG_TOUCH_POSITION, {touch_at(240, 0)});
    gauge_count = 2;
    RandomGauge random = {4500, 4500};
    run_gauges_frame(&random, 3000);
    const Words words = fake_chip::publishes().at(0).words();
    // Gauge 1's first needle line: base at angle -160 (0xFF60), tip at (5760, 1041).
    gauge_origin_x = 240;
    const Words first_line = {vertex(170, -160), 0x4B400411};
    EXPECT_EQ(Words(words.begin() + 4 + 43 + 5, words.begin() + 4 + 43 + 7), first_line);
    // Its middle line's base, at angle 0: (5760, 2081).
    EXPECT_EQ(words[4 + 43 + 5 + 10], 0x4B400821u);
}

TEST_F(GaugesTraffic, ReadOutPrintsWholePartAndHundredthsAsTwoDigits) {
    struct Case {
        int32_t value;
        uint32_t whole, hundredths;
    };
    const Case cases[] = {{505, 5, 5}, {8990, 89, 90}, {0, 0, 0}, {4485, 44, 85}, {15, 0, 15}};
    for (const Case& c : cases) {
        SetUp();
        gauge_count = 2;
        RandomGauge random = {c.value, c.value};
        run_gauges_frame(&random, 3000);
        const Words words = fake_chip::publishes().at(0).words();
        // Gauge 1's read-out words start 43 + 27 words into its part.
        const size_t at = 4 + 43 + 5 + 22 + 4;
        EXPECT_EQ(words[at + 3], c.whole) << c.value;
        EXPECT_EQ(words[at + 8 + 3], c.hundredths) << c.value;
    }
}

}  // namespace
