// A small program for the touch tests, run by the library on its application thread: it talks to
// the chip through NOVIXEMU_cs and NOVIXEMU_transfer as the demo does, calibrates, plays the logo,
// shows a tagged button until it is pressed and released, then shows blank frames while it
// records where the touch is. What it saw goes into a TouchProgramLog.
#pragma once

#include <novixemu.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace novixemu::testing {

inline constexpr uint32_t BUTTON_TAG = 0x50;
inline constexpr int32_t BUTTON_X = 300;  // the button's centre pixel
inline constexpr int32_t BUTTON_Y = 100;

struct TouchProgramLog {
    std::atomic<bool> stop{false};     // set by the test once the run is over: the program returns
    std::atomic<bool> finished{true};  // the program has returned
    std::atomic<bool> calibrate{true};
    std::atomic<uint32_t> calibration_result{0xFFFFFFFF};
    std::atomic<bool> logo_done{false};
    std::atomic<uint32_t> logo_polls{0};       // REG_FIFO_READ reads while the logo played
    std::atomic<uint32_t> logo_read_moved{0};  // of those, reads past the logo word but not 0
    std::atomic<uint32_t> logo_fifo_write{0xFFFFFFFF};
    std::atomic<uint32_t> logo_list_fill{0};
    std::atomic<bool> logo_list_matches{false};
    std::atomic<uint32_t> button_position{0};  // REG_TOUCH_POSITION while the tag was the button's
    std::atomic<bool> button_released{false};
    std::atomic<int32_t> sweep_min_x{1 << 20};
    std::atomic<int32_t> sweep_max_x{-(1 << 20)};
    std::atomic<uint32_t> any_position{0x80008000};  // the last touch seen in the blank frames
    std::atomic<bool> touch_lifted{false};           // no touch again after one was seen
};

// The log the program writes; reset it before a run.
TouchProgramLog& touch_program_log();
void reset_touch_program_log(bool calibrate);

// The program itself, for EmulatorParams.entry_callback.
void touch_program();

// After a run: tells the program to return and waits until it has, so that no thread of this run
// still calls into the library when the next run resets the chip.
void stop_touch_program();

}  // namespace novixemu::testing
