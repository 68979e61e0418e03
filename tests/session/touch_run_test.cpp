// The autopilot, calibration and logo through the library's entry points: a small program
// calibrates, plays the logo and waits for its button, and the autopilot plays it through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "bus_helpers.h"
#include "session/touch/autopilot.h"
#include "touch_program.h"

namespace novixemu {
namespace {

using testing::touch_program_log;

EmulatorParams headless_params() {
    EmulatorParams p = emulator_test::headless_params();
    p.entry_callback = testing::touch_program;
    p.idle_callback = nullptr;
    p.speed = NOVIXEMU_SPEED_FAST;
    p.touch_source = NOVIXEMU_TOUCH_AUTOPILOT;
    p.frame_limit = 20000;  // a safety net only: the autopilot ends the run
    return p;
}

TEST(AutopilotRun, CalibratesPlaysTheLogoPressesTheButtonAndSweeps) {
    testing::reset_touch_program_log(true);
    const std::string dir = emulator_test::temp_path("novixemu_stages_test");
    std::filesystem::remove_all(dir);
    EmulatorParams p = headless_params();
    p.capture_dir = dir.c_str();
    p.capture_selection = NOVIXEMU_CAPTURE_STAGES;
    int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    auto& log = touch_program_log();
    testing::stop_touch_program();
    EXPECT_EQ(status, 0);

    EXPECT_EQ(log.calibration_result.load(), 1u);
    ASSERT_TRUE(log.logo_done.load());
    // The logo took many frames, and all the while the read offset stayed on its word.
    EXPECT_GT(log.logo_polls.load(), 10u);
    EXPECT_EQ(log.logo_read_moved.load(), 0u);
    EXPECT_EQ(log.logo_fifo_write.load(), 0u);
    EXPECT_TRUE(log.logo_list_matches.load()) << "REG_LIST_FILL " << log.logo_list_fill.load();

    // After the calibration a touch on the button's centre reports that pixel within one.
    ASSERT_TRUE(log.button_released.load());
    uint32_t pos = log.button_position.load();
    EXPECT_NEAR(int16_t(pos >> 16), testing::BUTTON_X, 1);
    EXPECT_NEAR(int16_t(pos), testing::BUTTON_Y, 1);

    // The sweep runs across the panel, from its first stop to its last.
    EXPECT_NEAR(log.sweep_min_x.load(), Autopilot::SWEEP_STOPS.front(), 1);
    EXPECT_NEAR(log.sweep_max_x.load(), Autopilot::SWEEP_STOPS.back(), 1);

    // One file per stage, named for it after the frame number.
    std::set<std::string> stages;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();  // frame-NNNNNN-STAGE.png
        if (name.size() > 17)
            stages.insert(name.substr(13, name.size() - 17));
    }
    EXPECT_EQ(stages,
              (std::set<std::string>{"calibration-1", "calibration-2", "calibration-3", "logo",
                                     "title", "button-pressed", "gauges-x024", "gauges-x130",
                                     "gauges-x240", "gauges-x350", "gauges-x456", "last"}));
    std::filesystem::remove_all(dir);
}

std::string write_script(const char* name, const char* text) {
    std::string path = emulator_test::temp_path(name);
    std::ofstream(path) << text;
    return path;
}

TEST(TouchScriptRun, TapsTheTargetsAndPressesTheButtonAtItsFrames) {
    testing::reset_touch_program_log(true);
    // The press comes 200 frames after the last tap: the logo (150 frames) is over by then.
    std::string path = write_script("touch_run_script.txt",
                                    "0 tap-target\n0 tap-target\n0 tap-target\n"
                                    "200 press 300 100\n210 release\n230 end\n");
    EmulatorParams p = headless_params();
    p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
    p.touch_script_path = path.c_str();
    int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    auto& log = touch_program_log();
    testing::stop_touch_program();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(log.calibration_result.load(), 1u);
    EXPECT_TRUE(log.logo_done.load());
    ASSERT_TRUE(log.button_released.load());
    uint32_t pos = log.button_position.load();
    EXPECT_NEAR(int16_t(pos >> 16), testing::BUTTON_X, 1);
    EXPECT_NEAR(int16_t(pos), testing::BUTTON_Y, 1);
    std::remove(path.c_str());
}

TEST(TouchScriptRunDeathTest, AMalformedOrEmptyScriptStopsTheRunBeforeItStarts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 tap-target\n5 press 10\n", "novixemu: line 2: press expects X and Y in pixels"},
        {"# only a comment\n\n", "novixemu: line 2: the script has no actions"},
    };
    for (const Case& c : cases) {
        std::string path = write_script("touch_bad_script.txt", c.text);
        EmulatorParams p = headless_params();
        p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
        p.touch_script_path = path.c_str();
        p.entry_callback = [] { std::abort(); };  // must never run
        EXPECT_EXIT(NOVIXEMU_run(NOVIXEMU_VERSION, &p), ::testing::ExitedWithCode(2), c.error);
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace novixemu
