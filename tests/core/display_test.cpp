// The display: frame timing from the panel registers, swaps, the touch sampled with each frame,
// the visible size, unknown words, and the handshake with the front end that holds a frame. Most
// drive the display on the test's thread (run_frame); the timing and the handshake run its thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bus_helpers.h"
#include "core/chip.h"
#include "core/display.h"
#include "core/repeated_frames.h"
#include "core/touch_panel.h"

namespace {

using namespace novixemu;
using emulator_test::BusPort;
using emulator_test::CMD;
using emulator_test::FifoWriter;

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(ChipConfig{}); }
    void reset(const ChipConfig& config) {
        chip->reset(config);
        // A display that is on, so that frames take swaps.
        bus.write(REG_PCLK_DIV, 5, 1);
        bus.write(REG_LINE_TOTAL, 548, 2);
        bus.write(REG_FRAME_TOTAL, 292, 2);
    }
    uint32_t reg(uint32_t address, int bytes = 2) { return bus.read(address, bytes); }

    std::unique_ptr<Chip> chip = std::make_unique<Chip>();
    BusState state;
    BusPort bus = BusPort::direct(*chip, state);
    FifoWriter fifo{bus};
};

TEST(DisplayTiming, FrameRateComesFromTheRegisters) {
    auto chip = std::make_unique<Chip>();
    chip->reset(ChipConfig{});
    EXPECT_FALSE(frame_period(chip->registers())) << "off at reset";
    chip->registers().store(REG_PCLK_DIV, 5);
    chip->registers().store(REG_LINE_TOTAL, 548);
    chip->registers().store(REG_FRAME_TOTAL, 292);
    auto period = frame_period(chip->registers());
    ASSERT_TRUE(period);
    EXPECT_NEAR(1e9 / double(period->count()), 59.99, 0.01);
    chip->registers().store(REG_FRAME_TOTAL, 0);
    EXPECT_FALSE(frame_period(chip->registers()));
}

TEST_F(DisplayTest, TouchIsSampledOncePerFrameThroughTheTransform) {
    chip->set_touch(100, 50, true);
    EXPECT_EQ(bus.read(REG_TOUCH_POSITION, 4), 0x80008000u) << "not before the next frame";
    chip->run_frame();
    const RawTouch raw = panel_raw_touch({100, 50, true});
    EXPECT_EQ(bus.read(REG_TOUCH_RAW, 4), uint32_t(raw.x) << 16 | uint32_t(raw.y));
    EXPECT_EQ(bus.read(REG_TOUCH_POSITION, 4), uint32_t(raw.x) << 16 | uint32_t(raw.y))
        << "the identity transform at reset reports raw units";
    // x = 2 raw_x - 10, y = raw_y / 2
    bus.write(REG_TOUCH_TRANSFORM_A, 0x20000, 4);
    bus.write(REG_TOUCH_TRANSFORM_C, uint32_t(-10 * 65536), 4);
    bus.write(REG_TOUCH_TRANSFORM_E, 0x8000, 4);
    chip->run_frame();
    EXPECT_EQ(bus.read(REG_TOUCH_POSITION, 4) >> 16, uint32_t(2 * raw.x - 10));
    EXPECT_EQ(bus.read(REG_TOUCH_POSITION, 4) & 0xFFFF, uint32_t(raw.y + 1) / 2);
    chip->set_touch(0, 0, false);
    chip->run_frame();
    EXPECT_EQ(bus.read(REG_TOUCH_POSITION, 4), 0x80008000u);
    EXPECT_EQ(bus.read(REG_TOUCHED_TAG, 1), 0u);
}

TEST_F(DisplayTest, TheTouchedTagIsTheTagBufferUnderTheTouch) {
    // A tagged disc of radius 20 around (240, 136) on a cleared screen.
    const uint8_t list[] = {
        0x00, 0x00, 0x00, 0x02,  // dl_clear_rgb black
        0x07, 0x00, 0x00, 0x26,  // dl_clear_buffers
        0x50, 0x00, 0x00, 0x03,  // dl_set_tag 0x50
        0x40, 0x01, 0x00, 0x0D,  // dl_point_radius 320
        0x02, 0x00, 0x00, 0x1F,  // dl_begin_prims PRIM_POINTS
        0x40, 0x08, 0x80, 0x47,  // dl_vertex_fine (3840, 2176)
        0x00, 0x00, 0x00, 0x00,  // dl_list_end
    };
    bus.write_bytes(MEM_DISPLAY_LIST, list);
    bus.write(REG_LINE_VISIBLE, 480, 2);
    bus.write(REG_FRAME_VISIBLE, 272, 2);
    bus.write(REG_LIST_SWAP, 2, 1);
    // Uncalibrated, the chip looks the tag up at the raw position: touch where that lands on
    // the disc.
    const ScreenTouch touch{84, 240, true};
    const RawTouch raw = panel_raw_touch(touch);
    ASSERT_LT(std::abs(raw.x - 240) + std::abs(raw.y - 136), 14) << raw.x << ", " << raw.y;
    chip->set_touch(touch.x, touch.y, true);
    chip->run_frame();
    EXPECT_EQ(chip->frame().tag[136 * 480 + 240], 0x50u);
    EXPECT_EQ(bus.read(REG_TOUCHED_TAG, 1), 0x50u);
    chip->set_touch(300, 10, true);
    chip->run_frame();
    EXPECT_EQ(bus.read(REG_TOUCHED_TAG, 1), 0u);
}

TEST_F(DisplayTest, OutsideTheVisibleSizeThePanelIsBlack) {
    const uint8_t list[] = {0xFF, 0xFF, 0xFF, 0x02, 0x07, 0x00, 0x00, 0x26, 0, 0, 0, 0};
    bus.write_bytes(MEM_DISPLAY_LIST, list);
    bus.write(REG_LINE_VISIBLE, 400, 2);
    bus.write(REG_FRAME_VISIBLE, 200, 2);
    bus.write(REG_LIST_SWAP, 2, 1);
    chip->run_frame();
    EXPECT_EQ(chip->frame().rgb[0], 0xFFFFFFu);
    EXPECT_NE(chip->frame().rgb[199 * 480 + 399], 0u);
    EXPECT_EQ(chip->frame().rgb[199 * 480 + 400], 0u);
    EXPECT_EQ(chip->frame().rgb[200 * 480 + 10], 0u);
}

TEST_F(DisplayTest, EachDistinctUnknownListWordIsNamedOnceAndCountedOncePerList) {
    const std::string path = emulator_test::temp_path("novixemu_unknown_words_trace.txt");
    std::string error;
    ASSERT_TRUE(emulator_test::open_trace(*chip, path, error)) << error;
    auto bytes_of = [](std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : words) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(w >> (8 * i)));
        }
        return bytes;
    };
    // dl_rgb, two unknown words (one of them twice), dl_list_end, then an unknown word that the
    // end hides.
    const std::vector<uint8_t> list =
        bytes_of({0x04FFFFFF, 0x0B000000, 0x3A123456, 0x0B000000, 0, 0x0B0000FF});
    // Another list with one of those words.
    const std::vector<uint8_t> other = bytes_of({0x3A123456, 0x04000000, 0});
    testing::internal::CaptureStderr();
    // The same list shown by two swaps with frames between, then requested twice for one frame,
    // then shown again after the other list: each list counts once, however its requests fall.
    auto show = [&](const std::vector<uint8_t>& words, int requests) {
        bus.write_bytes(MEM_DISPLAY_LIST, words);
        for (int i = 0; i < requests; ++i)
            bus.write(REG_LIST_SWAP, 2, 1);
        for (int frame = 0; frame < 3; ++frame)
            chip->run_frame();
    };
    show(list, 1);
    show(list, 1);
    show(list, 2);
    EXPECT_EQ(chip->statistics().unknown_words, 3u) << "one list, shown three times";
    show(other, 1);
    show(list, 1);
    EXPECT_EQ(chip->statistics().unknown_words, 4u) << "and one more list";
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(chip->trace().close(error)) << error;
    EXPECT_EQ(err,
              "novixemu: unknown display-list word 0x0B000000 at index 1 of the list shown from "
              "frame 1, skipped\n"
              "novixemu: unknown display-list word 0x3A123456 at index 2 of the list shown from "
              "frame 1, skipped\n");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string t = text.str();
    EXPECT_NE(t.find("disp  unknown display-list word 0x0B000000 at index 1 of the list shown "
                     "from frame 1, skipped"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("disp  unknown display-list word 0x3A123456 at index 2"), std::string::npos)
        << t;
    EXPECT_EQ(t.find("0x0B0000FF"), std::string::npos) << t;
    std::remove(path.c_str());
}

TEST_F(DisplayTest, ASwapStaysPendingWhileTheDisplayIsOff) {
    bus.write(REG_PCLK_DIV, 0, 1);
    chip->start_threads();
    bus.write(REG_LIST_SWAP, 2, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(reg(REG_LIST_SWAP, 1), 2u);
    EXPECT_EQ(chip->frame_number(), 0u);
    chip->stop_threads();
}

TEST_F(DisplayTest, ALongPeriodOnceProgrammedDoesNotKeepTheDisplayAsleep) {
    chip->start_threads();
    // The longest period there is (about 260 days a frame), then the demo's 60 frames a second.
    bus.write(REG_PCLK_DIV, 255, 1);
    bus.write(REG_LINE_TOTAL, 0xFFFF, 2);
    bus.write(REG_FRAME_TOTAL, 0xFFFF, 2);
    if (chip->wait_frame(std::chrono::milliseconds(1000)))
        chip->release_frame();
    bus.write(REG_PCLK_DIV, 5, 1);
    bus.write(REG_LINE_TOTAL, 548, 2);
    bus.write(REG_FRAME_TOTAL, 292, 2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(chip->wait_frame(std::chrono::milliseconds(2000))) << "frame " << i;
        chip->release_frame();
    }
    chip->stop_threads();
}

// The front end as a headless run drives it: it sets the next frame's touch while it holds a
// frame (touch_given), then releases it. A release must not also give the touch of the frame
// after the next: that frame would count (and sample a stale touch) before the front end has seen
// the one before it, and a touch script or the autopilot would skip or repeat frame numbers.
TEST_F(DisplayTest, AFrameCountsOnlyOnceTheFrontEndHasSetItsTouch) {
    chip->start_threads();
    for (uint64_t n = 1; n <= 5; ++n) {
        ASSERT_TRUE(chip->wait_frame(std::chrono::milliseconds(2000))) << "frame " << n;
        EXPECT_EQ(chip->frame_number(), n);
        chip->touch_given();
        // The display may count the next frame while this one is still held (being captured):
        // give it the time a capture takes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (chip->frame_number() == n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        chip->release_frame();
    }
    // Frame 6 held, its successor's touch not given: six frame periods pass, and none counts.
    ASSERT_TRUE(chip->wait_frame(std::chrono::milliseconds(2000)));
    EXPECT_EQ(chip->frame_number(), 6u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(chip->frame_number(), 6u);
    chip->release_frame();
    ASSERT_TRUE(chip->wait_frame(std::chrono::milliseconds(2000)));
    EXPECT_EQ(chip->frame_number(), 7u);
    chip->release_frame();
    chip->stop_threads();
}

// A frame's swap completes only with the touch made while it was on screen: the coprocessor
// builds the next list meanwhile, but requests it (and drains the FIFO) only then, so a program
// that reads the touch after the drain builds with what the person touched on its last list.
TEST_F(DisplayTest, AFramesSwapCompletesWithTheTouchMadeWhileItWasShown) {
    fifo.put({CMD(CC_LIST_START), 0x00000000, CMD(CC_LIST_SWAP)});
    const uint32_t second_swap = fifo.wp + 12;
    fifo.put({CMD(CC_LIST_START), 0x0400FF00, 0x00000000, CMD(CC_LIST_SWAP)});
    fifo.publish();
    // The first swap is requested before the display runs, so the first frame takes it.
    chip->run_coprocessor();
    ASSERT_EQ(reg(REG_LIST_SWAP, 1), 2u);
    chip->start_threads();
    ASSERT_TRUE(chip->wait_frame(std::chrono::milliseconds(2000)));
    EXPECT_EQ(chip->frame_number(), 1u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    while (reg(REG_FIFO_READ) != second_swap && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Two frame periods with the frame held and no touch given: the second list is built, its
    // request waits, and the first frame is not complete. Its swap was taken, though, before the
    // second CC_LIST_START went on: REG_LIST_SWAP reads 0, never a stale 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(35));
    EXPECT_EQ(reg(REG_FIFO_READ), second_swap);
    EXPECT_EQ(reg(REG_LIST_FILL), 8u);
    EXPECT_EQ(reg(REG_LIST_SWAP, 1), 0u);
    EXPECT_TRUE(chip->swap_pending()) << "a front end sees the next list waiting";
    EXPECT_EQ(reg(REG_FRAME_COUNT, 4), 0u);
    EXPECT_EQ(reg(REG_TOUCH_POSITION, 4), TOUCH_NONE);

    chip->set_touch(100, 50, true);
    chip->touch_given();
    while (reg(REG_FIFO_READ) != fifo.wp && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(reg(REG_FIFO_READ), fifo.wp);
    EXPECT_NE(reg(REG_TOUCH_POSITION, 4), TOUCH_NONE);
    EXPECT_EQ(reg(REG_FRAME_COUNT, 4), 1u);
    chip->release_frame();
    chip->stop_threads();
}

// Frames without a new list between two with one are repeats of a late list; longer pauses
// and the frames before the first list are a screen waiting, not late.
TEST(RepeatedFrames, CountsShortGapsBetweenSwapsOnly) {
    struct Case {
        const char* frames;  // S: the frame took a swap, -: it did not
        uint64_t repeated;
    };
    const Case cases[] = {
        {"SSSSS", 0},  {"--SSS", 0},  {"SS-SS", 1}, {"S---S", 3},
        {"S----S", 0}, {"SS-S-S", 2}, {"SSS--", 0}, {"S-S----S--S", 3},
    };
    for (const Case& c : cases) {
        RepeatedFrames counter;
        uint64_t repeated = 0;
        for (const char* f = c.frames; *f; ++f)
            repeated += counter.frame_shown(*f == 'S');
        EXPECT_EQ(repeated, c.repeated) << c.frames;
    }
}

// CC_LIST_SWAP while the last swap's frame is not complete: the display makes the request itself
// as it completes that frame, so the next frame can follow at once, unless the chip is
// deterministic (a traced run), where the coprocessor requests it when it runs next, so that
// what the program reads never depends on how far the display has come.
TEST_F(DisplayTest, OnlyANonDeterministicChipLetsTheDisplayMakeTheCoprocessorsSwapRequest) {
    for (const bool deterministic : {false, true}) {
        SCOPED_TRACE(deterministic ? "deterministic" : "not deterministic");
        ChipConfig config;
        config.deterministic = deterministic;
        reset(config);
        fifo.wp = 0;
        fifo.put({CMD(CC_LIST_START), CMD(CC_LIST_SWAP), CMD(CC_LIST_SWAP)});
        fifo.publish();
        chip->run_coprocessor();
        ASSERT_EQ(reg(REG_LIST_SWAP, 1), 2u);
        ASSERT_EQ(reg(REG_FIFO_READ), 8u) << "the second CC_LIST_SWAP waits";
        chip->run_frame();
        EXPECT_EQ(reg(REG_LIST_SWAP, 1), deterministic ? 0u : 2u);
        chip->run_coprocessor();
        EXPECT_EQ(reg(REG_LIST_SWAP, 1), 2u);
        EXPECT_EQ(reg(REG_FIFO_READ), fifo.wp);
    }
}

}  // namespace
