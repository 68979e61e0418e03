// A program for the front-end tests whose picture depends only on the touch: every frame it
// reads the touch the last frame sampled, draws a dot there (or nothing) on a background whose
// colour is that frame's number, and notes the reading against the frame's number. Two runs that
// give the panel the same touches at the same frames note the same readings, and show the same
// picture wherever the backgrounds agree (a program slowed down, by a sanitizer on a busy machine,
// can miss a frame's deadline, and the display then shows its last picture once more).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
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

// The readings of the log, frame by frame, up to and including `last_frame`.
std::vector<uint32_t> dot_readings(uint32_t last_frame);

// A headless run of the dot program with a touch script, capturing every frame into
// `frames_dir`, the touches recorded to `record_to` unless it is empty; quiet. Returns the status.
int play_dot_script(const std::string& script, const std::string& frames_dir,
                    const std::string& record_to = {});

// Compares two sessions frame by frame (readings, and the captured frame-NNNNNN.png files of
// both folders), up to the readings' length. Empty when they agree; else what differs first.
// `compared` counts the pictures that had to be and were the same.
std::string compare_dot_sessions(const std::vector<uint32_t>& readings_a,
                                 const std::string& frames_a,
                                 const std::vector<uint32_t>& readings_b,
                                 const std::string& frames_b, uint32_t& compared);

}  // namespace emulator_test
