// Which frame's touch a program reads after its swap, in a fast headless run. The program waits
// for its CC_LIST_SWAP to go through, then reads the touch: it must read the touch of the frame
// that was complete then, never the next one's, although at fast speed the next frame, whose list
// is the one just asked for, may follow at once. Otherwise two runs of one script build different
// lists from the same touches. Two programs: one that keeps one list in flight (it sends the
// next list before the frame showing the last is complete, as the demo does, so its swap goes
// through with that frame), and one that first works a while after each read, so the display
// has completed its frame and waits when the swap is asked for.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bus_helpers.h"
#include "core/registers.h"
#include "core/touch_panel.h"
#include "gif_decoder.h"
#include "render/display_list_words.h"

namespace novixemu {
namespace {

constexpr uint32_t LISTS = 400;
std::array<std::atomic<uint32_t>, LISTS> readings;  // readings[j]: read before sending list j
std::atomic<bool> stop{false}, finished{false};
std::atomic<int> work_us{0};  // how long the program works between its read and its next list

// Sends lists 1, 2, ... each cleared to its own number as its colour, and reads REG_TOUCH_POSITION
// each time the FIFO has drained, before it sends the next.
void pipelined_program() {
    struct Finish {
        ~Finish() { finished = true; }
    } finish;
    emulator_test::BusPort bus = emulator_test::BusPort::exported();
    // Fast frames wait for the program only a few periods before sampling the touch anyway (a
    // program may sleep after its swap); periods of 4 nominal frames keep that bound well beyond
    // what a sanitizer build on two busy CPUs takes between the swap and the program's next word,
    // while fast frames still follow each other at once.
    emulator_test::boot_and_start_display(bus, 20);
    emulator_test::FifoWriter fifo{bus, uint16_t(bus.read(REG_FIFO_WRITE, 2))};
    for (uint32_t list = 1; list < LISTS && !stop; ++list) {
        readings[list] = bus.read(REG_TOUCH_POSITION, 4);
        const auto worked = std::chrono::steady_clock::now() + std::chrono::microseconds(work_us);
        while (std::chrono::steady_clock::now() < worked) {
        }
        fifo.put({emulator_test::CMD(0x00), dl_word(DL_CLEAR_RGB, list), 0x26000007,
                  DL_WORD_LIST_END, emulator_test::CMD(0x01)});
        fifo.publish();
        while (bus.read(REG_FIFO_READ, 2) != fifo.wp) {
            if (stop)
                return;
        }
    }
    while (!stop) {
    }
}

uint32_t position_register(int32_t x, int32_t y) {
    const RawTouch raw = panel_raw_touch({x, y, true});
    return uint32_t(raw.x) << 16 | uint32_t(raw.y);
}

// One run of the program with a drag; the frames it showed go into `dir`/frames.
void run_with_a_drag(const std::string& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The finger moves one pixel every frame: each frame's touch is its own.
    const std::string script = dir + "/drag.txt";
    {
        std::ofstream out(script);
        out << "1 press 1 100\n";
        for (int frame = 2; frame < 470; ++frame)
            out << frame << " move " << frame << " 100\n";
        out << "470 end\n";
    }
    for (auto& r : readings)
        r = 0;
    stop = finished = false;
    EmulatorParams p = emulator_test::headless_params();
    p.entry_callback = pipelined_program;
    p.speed = NOVIXEMU_SPEED_FAST;
    p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
    p.touch_script_path = script.c_str();
    const std::string frames = dir + "/frames";
    p.capture_dir = frames.c_str();
    p.capture_selection = NOVIXEMU_CAPTURE_ALL;
    ::testing::internal::CaptureStderr();
    const int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    const std::string err = ::testing::internal::GetCapturedStderr();
    stop = true;
    for (int i = 0; i < 10000 && !finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(status, 0) << err;
}

// [list]: the first frame whose colour is that list's number; 0 for a list never shown.
std::array<uint32_t, LISTS> first_frames_shown(const std::string& frames) {
    std::array<uint32_t, LISTS> first{};
    for (uint32_t frame = 1;; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
        const std::vector<uint32_t> picture = emulator_test::read_png(frames + name);
        if (picture.empty())
            return first;
        const uint32_t list = picture[0] & 0xFFFFFF;
        if (list < LISTS && first[list] == 0)
            first[list] = frame;
    }
}

class TouchReadOrder : public ::testing::TestWithParam<int> {};

TEST_P(TouchReadOrder, AProgramReadsTheTouchOfTheFrameCompleteWhenItsSwapWentThrough) {
    work_us = GetParam();
    // A read that came a frame late is a race: a few lists a run, in most runs.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string dir = emulator_test::temp_path("novixemu_read_order");
        ASSERT_NO_FATAL_FAILURE(run_with_a_drag(dir));

        const std::array<uint32_t, LISTS> first_shown = first_frames_shown(dir + "/frames");
        // List j was read for once list j - 1's swap completed, with the frame that took list
        // j - 2: the touch made while that frame was on screen, the script's line for the frame
        // after it.
        uint32_t checked = 0;
        for (uint32_t j = 3; j < LISTS; ++j) {
            const uint32_t frame = first_shown[j - 2];
            if (frame == 0 || first_shown[j] == 0 || frame + 1 >= 470)
                continue;
            ++checked;
            EXPECT_EQ(readings[j].load(), position_register(int32_t(frame + 1), 100))
                << "list " << j << ": its list before last showed from frame " << frame;
        }
        EXPECT_GT(checked, 300u);
        std::filesystem::remove_all(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, TouchReadOrder, ::testing::Values(0, 300),
                         [](const ::testing::TestParamInfo<int>& work) {
                             return work.param == 0 ? std::string("with_a_list_in_flight")
                                                    : std::string("working_before_each_list");
                         });

}  // namespace
}  // namespace novixemu
