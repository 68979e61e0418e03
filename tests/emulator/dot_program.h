// A program for the front-end tests whose picture depends only on the touch: every frame it
// reads the touch the last frame sampled, draws a dot there (or nothing), and notes the reading
// against the frame's number. Two runs that give the panel the same touches at the same frames
// show the same pictures and note the same readings.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace emulator_test {

inline constexpr uint32_t DOT_LOG_FRAMES = 4096;

struct DotProgramLog {
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{true};
    std::atomic<uint32_t> frames_seen{0};
    // REG_TOUCH_POSITION as frame N left it; 0 for frames the program did not see.
    std::array<std::atomic<uint32_t>, DOT_LOG_FRAMES> position{};
};

DotProgramLog& dot_program_log();
void reset_dot_program();
// For EmulatorParams.entry_callback.
void dot_program();
// Tells the program to return and waits until it has.
void stop_dot_program();

// Two runs' readings agree on every frame that both programs saw. A frame the program was too
// busy to see is 0 in its log, and which ones those are depends on the host's speed (a loaded
// machine, Wine): the pictures decide about those frames. At least `at_least` frames must have
// been seen by both.
testing::AssertionResult same_readings_where_both_saw(const std::vector<uint32_t>& a,
                                                      const std::vector<uint32_t>& b,
                                                      size_t at_least);

}  // namespace emulator_test
