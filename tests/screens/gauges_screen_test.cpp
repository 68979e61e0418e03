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

// The needles' 22 fine vertices (11 lines, base then tip), worked out by hand for each value from
// the dial geometry: angle Z = trunc((v - 4500) * 32768 / 36000), bases at radius 170 and angles
// Z + 32j for j = -5..5, the tip at radius 235 and angle Z, around the dial centre of the gauge.
const Words NEEDLE_LEFT_4490 = {  // Z = -9: the tip at (1916, 1041)
    0x43AA0821, 0x43BE0411, 0x43AE0821, 0x43BE0411, 0x43B20821, 0x43BE0411, 0x43B60821, 0x43BE0411,
    0x43BA8821, 0x43BE0411, 0x43BE8821, 0x43BE0411, 0x43C28821, 0x43BE0411, 0x43C70821, 0x43BE0411,
    0x43CB0821, 0x43BE0411, 0x43CF0821, 0x43BE0411, 0x43D38821, 0x43BE0411};
const Words NEEDLE_LEFT_0 = {  // Z = -4096 (0xF000): the tip at (481, 1327)
    0x41A40900, 0x40F0852F, 0x41A808FD, 0x40F0852F, 0x41AC08F9, 0x40F0852F, 0x41AF88F6, 0x40F0852F,
    0x41B388F3, 0x40F0852F, 0x41B788F0, 0x40F0852F, 0x41BB08ED, 0x40F0852F, 0x41BF08E9, 0x40F0852F,
    0x41C308E6, 0x40F0852F, 0x41C708E3, 0x40F0852F, 0x41CA88E0, 0x40F0852F};
const Words NEEDLE_LEFT_8990 = {  // Z = 4086
    0x45B388DF, 0x468D852E, 0x45B788E2, 0x468D852E, 0x45BB88E5, 0x468D852E, 0x45BF08E8, 0x468D852E,
    0x45C308EC, 0x468D852E, 0x45C708EF, 0x468D852E, 0x45CB08F2, 0x468D852E, 0x45CE88F5, 0x468D852E,
    0x45D288F8, 0x468D852E, 0x45D688FC, 0x468D852E, 0x45DA08FF, 0x468D852E};
const Words NEEDLE_RIGHT_4500 = {  // Z = 0: straight up, the tip at (5760, 1041)
    0x4B2B0821, 0x4B400411, 0x4B2F0821, 0x4B400411, 0x4B338821, 0x4B400411, 0x4B378821, 0x4B400411,
    0x4B3B8821, 0x4B400411, 0x4B400821, 0x4B400411, 0x4B440821, 0x4B400411, 0x4B480821, 0x4B400411,
    0x4B4C0821, 0x4B400411, 0x4B508821, 0x4B400411, 0x4B548821, 0x4B400411};
const Words NEEDLE_RIGHT_281 = {  // Z = -3840
    0x494308E6, 0x489B050D, 0x494708E3, 0x489B050D, 0x494A88E0, 0x489B050D, 0x494E88DD, 0x489B050D,
    0x495288DA, 0x489B050D, 0x495688D7, 0x489B050D, 0x495A08D4, 0x489B050D, 0x495E08D1, 0x489B050D,
    0x496208CE, 0x489B050D, 0x496608CB, 0x489B050D, 0x496A08C8, 0x489B050D};
const Words NEEDLE_RIGHT_8437 = {  // Z = 3583
    0x4CF608B2, 0x4DB904EC, 0x4CFA08B5, 0x4DB904EC, 0x4CFE08B7, 0x4DB904EC, 0x4D0208BA, 0x4DB904EC,
    0x4D0608BD, 0x4DB904EC, 0x4D0988C0, 0x4DB904EC, 0x4D0D88C2, 0x4DB904EC, 0x4D1188C5, 0x4DB904EC,
    0x4D1588C8, 0x4DB904EC, 0x4D1988CB, 0x4DB904EC, 0x4D1D88CE, 0x4DB904EC};
const Words NEEDLE_RIGHT_505 = {  // Z = -3636
    0x495B88D3, 0x48BD84F3, 0x495F88D0, 0x48BD84F3, 0x496388CD, 0x48BD84F3, 0x496788CA, 0x48BD84F3,
    0x496B88C7, 0x48BD84F3, 0x496F88C4, 0x48BD84F3, 0x497308C1, 0x48BD84F3, 0x497708BF, 0x48BD84F3,
    0x497B08BC, 0x48BD84F3, 0x497F08B9, 0x48BD84F3, 0x498308B6, 0x48BD84F3};

// One gauge's 43 words in a frame: needle clip, colour and lines, then the read-out's clip, clear
// and the three print commands, all positions relative to the gauge's column.
Words gauge_words(int32_t gauge, int32_t value, const Words& needle) {
    const bool right = gauge == 1;
    Words w = {right ? 0x1B01F40Au : 0x1B00140Au, 0x1C037078, 0x04FFFFFF, 0x1F000003, 0x0E00000A};
    append(w, needle);
    append(w, {right ? 0x1B01F496u : 0x1B001496u, 0x1C037061, 0x26000007, 0x04FF0000});
    append(w, {0xFFFFFF2E, right ? 0x00A00104u : 0x00A00014u, 0x0002000D, uint32_t(value / 100)});
    append(w, {0xFFFFFF0C, right ? 0x00A0015Au : 0x00A0006Au, 0x0000000D});
    append(w, text_words("."));
    append(w, {0xFFFFFF2E, right ? 0x00A00164u : 0x00A00074u, 0x0002000D, uint32_t(value % 100)});
    return w;
}

Words frame(uint32_t face_list_size, int32_t value0, const Words& needle0, int32_t value1,
            const Words& needle1) {
    Words w = {0xFFFFFF00, 0xFFFFFF1E, 100000, face_list_size};
    append(w, gauge_words(0, value0, needle0));
    append(w, gauge_words(1, value1, needle1));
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

// The faces' batch, word by word where the design fixes it, worked out by hand. Gauge 0's part
// starts at word 4: 5 set-up words; the minor ticks from word 9 (a colour word before the groups
// of d = 0, 60 and 80, then 4 lines of 2 vertices a group: 75 words); the thick pen at 84; the
// major ticks from 85 (23 words); white at 108; the 10 numbers from 109, 4 words each; the label
// from 149 with 3 text words. Gauge 1's part is the same 151 words later, its label 2 text words.
TEST_F(GaugesTraffic, FaceWordsSitWhereTheDialGeometryPutsThem) {
    fake_chip::script_reads(REG_LIST_FILL, {5000});
    load_gauges_screen();
    const Words w = fake_chip::publishes().at(5).words();
    ASSERT_EQ(w.size(), 305u);
    struct Case {
        const char* what;
        size_t index;
        uint32_t word;
    };
    constexpr size_t G1 = 151;  // gauge 1's words follow gauge 0's
    const Case cases[] = {
        {"list start", 0, 0xFFFFFF00},
        {"screen grey", 1, 0x02373737},
        {"whole-screen clear", 2, 0x26000007},
        {"panel black", 3, 0x02000000},
        {"gauge 0 panel clip at (10, 10)", 4, 0x1B00140A},
        {"panel clip 220 x 160", 5, 0x1C0370A0},
        {"panel clear", 6, 0x26000007},
        {"lines", 7, 0x1F000003},
        {"minor pen 10/16", 8, 0x0E00000A},
        {"pale green from 0", 9, 0x04C8FFC8},
        // d = 0, k = 0: angle trunc(-43 * 32768 / 360) = -3913; (630, 1526) to (513, 1228).
        {"first minor tick, inner end", 10, 0x413B05F6},
        {"first minor tick, outer end", 11, 0x410084CC},
        {"yellow from 60", 58, 0x04FFFF00},
        {"red from 80", 75, 0x04FF0000},
        // d = 80, k = 3: angle 3913, the mirror image: (3209, 1526) to (3326, 1228).
        {"last minor tick, inner end", 82, 0x464485F6},
        {"last minor tick, outer end", 83, 0x467F04CC},
        {"major pen 16/16", 84, 0x0E000010},
        {"pale green again for the major ticks", 85, 0x04C8FFC8},
        // d = 0: angle -4096 (0xF000); (573, 1549) to (389, 1105).
        {"major tick 0, inner end", 86, 0x411E860D},
        {"major tick 0, outer end", 87, 0x40C28451},
        {"yellow major ticks", 98, 0x04FFFF00},
        {"red major ticks", 103, 0x04FF0000},
        // d = 90: angle 4096; (3266, 1549) to (3450, 1105).
        {"major tick 90, inner end", 106, 0x4661060D},
        {"major tick 90, outer end", 107, 0x46BD0451},
        {"white numbers", 108, 0x04FFFFFF},
        {"number 0: print", 109, 0xFFFFFF2E},
        {"number 0 centred on (20, 59)", 110, 0x003B0014},
        {"font 26, centred", 111, 0x0600001A},
        {"number 0: value", 112, 0},
        {"number 40 centred on (108, 40)", 126, 0x0028006C},
        {"number 40: value", 128, 40},
        {"number 90 centred on (219, 59)", 146, 0x003B00DB},
        {"number 90: value", 148, 90},
        {"label: print text", 149, 0xFFFFFF0C},
        {"label's top centre (120, 120)", 150, 0x00780078},
        {"font 28, centred in x", 151, 0x0200001C},
        {"\"X Po\"", 152, 0x6F502058},
        {"\"siti\"", 153, 0x69746973},
        {"\"on\" and NUL", 154, 0x00006E6F},
        {"gauge 1 panel clip at (250, 10)", G1 + 4, 0x1B01F40A},
        // Gauge 1, d = 50: angle trunc(5 * 32768 / 360) = 455; (5913, 1284) to (5934, 805).
        {"gauge 1 major tick 50, inner end", G1 + 96, 0x4B8C8504},
        {"gauge 1 major tick 50, outer end", G1 + 97, 0x4B970325},
        {"gauge 1 number 0 centred on (260, 59)", G1 + 110, 0x003B0104},
        {"gauge 1 number 90 centred on (459, 59)", G1 + 146, 0x003B01CB},
        {"gauge 1 label's top centre (360, 120)", G1 + 150, 0x00780168},
        {"\"Rand\"", G1 + 152, 0x646E6152},
        {"\"om\" and NUL", G1 + 153, 0x00006D6F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.at(c.index), c.word) << c.what << " (word " << c.index << ")";
    }
    // Colour words only where the scale changes colour, and white for the numbers.
    EXPECT_EQ(std::count_if(w.begin(), w.end(), [](uint32_t v) { return v >> 24 == 0x04; }), 14);
}

TEST_F(GaugesTraffic, FrameShowsTheTouchAndTheEasedValue) {
    struct Case {
        const char* name;
        uint32_t touch;
        RandomGauge random;
        int32_t value0;
        const Words& needle0;
        int32_t value1;
        const Words& needle1;
    };
    const Case cases[] = {
        {"touch in the middle, random at rest",
         touch_at(240, 100),
         {4500, 4500},
         4490,
         NEEDLE_LEFT_4490,
         4500,
         NEEDLE_RIGHT_4500},
        {"no touch, random starting", 0x80008000, RANDOM_GAUGE_START, 0, NEEDLE_LEFT_0, 281,
         NEEDLE_RIGHT_281},
        {"touch left of the panel",
         touch_at(-1, 100),
         {8999, 0},
         0,
         NEEDLE_LEFT_0,
         8437,
         NEEDLE_RIGHT_8437},
        {"touch at the right edge",
         touch_at(480, 5),
         {505, 505},
         8990,
         NEEDLE_LEFT_8990,
         505,
         NEEDLE_RIGHT_505},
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
        EXPECT_EQ(publishes[0].words(), frame(3000, c.value0, c.needle0, c.value1, c.needle1))
            << c.name;
        // One 32-bit touch read per frame, before the frame goes out.
        const std::vector<std::string> trace = fake_chip::trace();
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [](const std::string& l) { return l.rfind("R 102510:", 0) == 0; }),
                  1)
            << c.name;
    }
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
