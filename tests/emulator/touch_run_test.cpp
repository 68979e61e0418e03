// The autopilot, calibration and logo through the library's entry points: a small program
// calibrates, plays the logo and waits for its button, and the autopilot plays it through.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontends/autopilot.h"
#include "touch_program.h"

namespace novixemu {
namespace {

using testing::touch_program_log;

EmulatorParams headless_params() {
    EmulatorParams p;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, NOVIXEMU_MODEL_VELTRA);
    p.entry_callback = testing::touch_program;
    p.idle_callback = nullptr;
    p.flags &= ~(NOVIXEMU_FLAG_BUS_TIMING | NOVIXEMU_FLAG_STATUS_OVERLAY);
    p.frontend = NOVIXEMU_FRONTEND_HEADLESS;
    p.speed = NOVIXEMU_SPEED_FAST;
    p.touch_source = NOVIXEMU_TOUCH_AUTOPILOT;
    p.capture_selection = NOVIXEMU_CAPTURE_NONE;
    p.capture_dir = nullptr;
    p.trace_path = nullptr;
    p.print_stats = 0;
    p.frame_limit = 20000;  // a safety net only: the autopilot ends the run
    return p;
}

TEST(AutopilotRun, CalibratesPlaysTheLogoPressesTheButtonAndSweeps) {
    testing::reset_touch_program_log(true);
    EmulatorParams p = headless_params();
    int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    auto& log = touch_program_log();
    log.stop = true;
    EXPECT_EQ(status, 0);

    EXPECT_EQ(log.calibration_result.load(), 1u);
    ASSERT_TRUE(log.logo_done.load());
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
}

}  // namespace
}  // namespace novixemu
