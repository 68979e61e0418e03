// run_intro's traffic and the touch-tag reader that ends its title loop.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "command/words.h"
#include "host/registers.h"
#include "screen_traffic.h"
#include "screens/intro.h"

namespace {

using screen_test::append;
using screen_test::text_words;
using screen_test::Words;

constexpr uint32_t WHITE_BUTTON = 0x04FFFFFF;
constexpr uint32_t GREY_BUTTON = 0x04646464;

Words calibration_batch() {
    Words w = {0xFFFFFF00, 0x26000007, 0x04FFFFFF, 0xFFFFFF0C, 0x008800F0, 0x0600001A};
    append(w, text_words("Please tap on a dot"));
    append(w, {0xFFFFFF15, 0});
    return w;
}

Words title_frame(uint32_t logo_list_size, uint32_t button_colour) {
    Words w = {0xFFFFFF00, 0xFFFFFF1E, 0x000186A0, logo_list_size, 0x15000100,
               0x15000100, 0x16000000, 0x17000000, 0x18000000,     0x19000100,
               0x1A000000, 0x22000000, 0x04DBB496, 0x100000DC,     0x1F000007,
               0x40001100, 0x4F001100, 0x100000FF, 0x23000000,     0x04000000};
    append(w, {0xFFFFFF0C, 0x001400F0, 0x0600001C});
    append(w, text_words("Veltra Gauges Application"));
    append(w, {0xFFFFFF0C, 0x003C00F0, 0x0600001A});
    append(w, text_words("APP to demonstrate interactive Gauges,"));
    append(w, {0xFFFFFF0C, 0x005A00F0, 0x0600001A});
    append(w, text_words("using Lines & custom Font."));
    append(w, {0xFFFFFF0C, 0x00F200F0, 0x0600001A});
    append(w, text_words("Click to play"));
    append(w, {button_colour, 0x1F000002, 0x0D000140, 0x03000050, 0x47800D40, 0x04B42323,
               0x1F000001, 0x9C4C5704, 0x00000000, 0xFFFFFF01});
    return w;
}

class IntroTraffic : public screen_test::ScreenTraffic {
  protected:
    void SetUp() override {
        ScreenTraffic::SetUp();
        fake_chip::zero_offsets_after_word(CC_PLAY_LOGO);
        fake_chip::script_reads(REG_LIST_FILL, {1000});
    }
    // The title frames: every batch after the six of calibration, logo and capture.
    static std::vector<Words> title_frames() {
        std::vector<Words> batches = fake_chip::batches();
        return batches.size() > 6 ? std::vector<Words>(batches.begin() + 6, batches.end())
                                  : std::vector<Words>{};
    }
};

TEST_F(IntroTraffic, CalibratesPlaysTheLogoCapturesItAndShowsTheTitle) {
    fake_chip::script_reads(REG_TOUCHED_TAG, {TAG_PLAY, 0});
    run_intro();

    const std::vector<Words> batches = fake_chip::batches();
    ASSERT_EQ(batches.size(), 8u);
    EXPECT_EQ(batches[0], calibration_batch());
    EXPECT_EQ(batches[0].size() * 4, 52u);
    EXPECT_EQ(batches[1], Words{0xFFFFFF31}) << "the logo command alone";
    // The capture, four single words: the logo's list without its closing word.
    EXPECT_EQ(batches[2], Words{0xFFFFFF1D});
    EXPECT_EQ(batches[3], Words{100000});
    EXPECT_EQ(batches[4], Words{0x100000});
    EXPECT_EQ(batches[5], Words{996});
    EXPECT_EQ(batches[6], title_frame(996, WHITE_BUTTON));
    EXPECT_EQ(batches[6].size() * 4, 280u);
    EXPECT_EQ(batches[7], title_frame(996, GREY_BUTTON));

    // One wait for the coprocessor before the calibration batch goes out.
    const std::vector<std::string> trace = fake_chip::trace();
    ASSERT_GE(trace.size(), 6u);
    EXPECT_EQ(trace[0], "R 1024e4: 00 00");
    EXPECT_EQ(trace[1], "R 1024e8: 00 00");
    EXPECT_EQ(trace[2], "R 1024e8: 00 00");
    EXPECT_EQ(trace[5], "W 108000: 52 bytes");
    // The logo leaves both offsets at 0: the capture starts at FIFO offset 0.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "W 108000: 1d ff ff ff"), trace.end());
    EXPECT_EQ(command_buffer.cmd_fill, 0u);
}

TEST_F(IntroTraffic, TitleLoopEndsOnlyWhenThePlayButtonIsReleased) {
    constexpr uint32_t W = WHITE_BUTTON, G = GREY_BUTTON;
    constexpr uint8_t OTHER = 0x21;
    struct Case {
        const char* name;
        std::vector<uint32_t> tags;  // one per title frame, the last repeating
        std::vector<uint32_t> button_colours;
    };
    const Case cases[] = {
        {"press and release", {TAG_PLAY, 0}, {W, G}},
        {"untouched for a while first", {0, 0, 0, TAG_PLAY, 0}, {W, W, W, W, G}},
        {"held over several frames", {TAG_PLAY, TAG_PLAY, TAG_PLAY, 0}, {W, G, G, G}},
        // Sliding onto an untagged area reads as a release of the button.
        {"slide off onto no tag", {TAG_PLAY, TAG_PLAY, 0}, {W, G, G}},
        // Sliding onto another tag makes it tag_last: lifting then does not leave.
        {"slide onto another tag", {TAG_PLAY, OTHER, 0, 0, TAG_PLAY, 0}, {W, G, W, W, W, G}},
        // A released other tag stays tag_last until the button itself is pressed.
        {"another tag touched first", {OTHER, 0, 0, TAG_PLAY, 0}, {W, W, W, W, G}},
    };
    for (const Case& c : cases) {
        SetUp();
        fake_chip::script_reads(REG_TOUCHED_TAG, c.tags);
        run_intro();
        const std::vector<Words> frames = title_frames();
        ASSERT_EQ(frames.size(), c.button_colours.size()) << c.name;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i], title_frame(996, c.button_colours[i]))
                << c.name << ", frame " << i;
        }
        EXPECT_EQ(tag_last, TAG_PLAY) << c.name;
        EXPECT_EQ(tag_pressed, 0) << c.name;
    }
}

TEST_F(IntroTraffic, NeverLeavesWithoutARelease) {
    fake_chip::script_reads(REG_TOUCHED_TAG, {0, TAG_PLAY});  // pressed and held for good
    fake_chip::stop_after_publishes(6 + 50);
    EXPECT_THROW(run_intro(), fake_chip::Stop);
    EXPECT_EQ(tag_pressed, TAG_PLAY);
}

TEST_F(IntroTraffic, CapturesTheLogoListWithoutItsEndWord) {
    struct Case {
        uint32_t list_fill;
        uint32_t copied;
    };
    // Below 4 the subtraction would wrap to a copy of about 64 KiB: nothing is copied instead.
    const Case cases[] = {{1000, 996}, {8192, 8188}, {4, 0}, {2, 0}, {0, 0}};
    for (const Case& c : cases) {
        SetUp();
        fake_chip::script_reads(REG_LIST_FILL, {c.list_fill});
        fake_chip::script_reads(REG_TOUCHED_TAG, {TAG_PLAY, 0});
        run_intro();
        const std::vector<Words> batches = fake_chip::batches();
        ASSERT_EQ(batches.size(), 8u) << c.list_fill;
        EXPECT_EQ(batches[5], Words{c.copied}) << "copy count for fill " << c.list_fill;
        EXPECT_EQ(batches[6][3], c.copied) << "append count for fill " << c.list_fill;
    }
}

// The chip's read offset may still be on its way to 0 after the logo: the screen polls
// REG_FIFO_READ, and nothing else, until it reads 0.
TEST_F(IntroTraffic, PollsTheReadOffsetUntilItIsZeroAfterTheLogo) {
    bool logo_sent = false;
    int write_reads_after_logo = 0;
    int stale_reads = 2;
    fake_chip::set_on_publish([&](const fake_chip::Publish& p) {
        const Words words = p.words();
        if (std::find(words.begin(), words.end(), CC_PLAY_LOGO) != words.end()) {
            logo_sent = true;
            fake_chip::set_fifo_offsets(0, 0);
        }
    });
    fake_chip::script_reads(REG_FIFO_WRITE, [&]() -> uint32_t {
        write_reads_after_logo += logo_sent ? 1 : 0;
        return fake_chip::fifo_write_offset();
    });
    // Both drains of the logo's flush see the offsets equal at 0; the next reads are stale.
    fake_chip::script_reads(REG_FIFO_READ, [&]() -> uint32_t {
        if (logo_sent && write_reads_after_logo >= 4 && stale_reads > 0) {
            --stale_reads;
            return 8;
        }
        return fake_chip::fifo_write_offset();
    });
    fake_chip::script_reads(REG_TOUCHED_TAG, {TAG_PLAY, 0});
    run_intro();

    const std::vector<std::string> trace = fake_chip::trace();
    const auto fill_read = std::find_if(trace.begin(), trace.end(), [](const std::string& line) {
        return line.rfind("R 1024ec:", 0) == 0;
    });
    ASSERT_NE(fill_read, trace.end());
    ASSERT_GE(fill_read - trace.begin(), 4);
    EXPECT_EQ(*(fill_read - 4), "R 1024e8: 00 00") << "the flush's reload of the write offset";
    EXPECT_EQ(*(fill_read - 3), "R 1024e4: 08 00");
    EXPECT_EQ(*(fill_read - 2), "R 1024e4: 08 00");
    EXPECT_EQ(*(fill_read - 1), "R 1024e4: 00 00");
}

TEST_F(IntroTraffic, TagReaderReportsATagOnlyOnceItIsReleased) {
    struct Case {
        const char* name;
        uint8_t last, pressed, read;
        uint8_t last_after, pressed_after, returned;
    };
    const Case cases[] = {
        {"nothing ever touched", 0, 0, 0, 0, 0, 0},
        {"new tag pressed", 0, 0, 0x50, 0x50, 0x50, 0},
        {"held", 0x50, 0x50, 0x50, 0x50, 0x50, 0},
        {"slid onto another tag", 0x50, 0x50, 0x21, 0x21, 0x21, 0},
        {"released", 0x50, 0x50, 0, 0x50, 0, 0x50},
        {"still released", 0x50, 0, 0, 0x50, 0, 0x50},
        // The same tag as before does not count as pressed again: it equals tag_last.
        {"same tag touched again", 0x21, 0, 0x21, 0x21, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        tag_last = c.last;
        tag_pressed = c.pressed;
        fake_chip::script_reads(REG_TOUCHED_TAG, {c.read});
        EXPECT_EQ(read_tag_on_release(), c.returned) << c.name;
        EXPECT_EQ(tag_last, c.last_after) << c.name;
        EXPECT_EQ(tag_pressed, c.pressed_after) << c.name;
        char expected[32];
        std::snprintf(expected, sizeof expected, "R 102518: %02x", c.read);
        EXPECT_EQ(fake_chip::trace(), std::vector<std::string>{expected}) << c.name;
    }
}

}  // namespace
