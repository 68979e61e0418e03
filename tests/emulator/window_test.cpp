// The window front end, under a real (or virtual) X display; skipped where none can be opened.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "bus_helpers.h"
#include "core/touch_panel.h"
#include "frontends/frontend.h"
#include "frontends/window.h"
#include "touch_program.h"

namespace novixemu {
namespace {

using testing::touch_program_log;

EmulatorParams window_params() {
    // A virtual display has no GPU: SDL's own software renderer keeps the GL driver's threads,
    // which ThreadSanitizer cannot see into, out of the test.
    setenv("SDL_RENDER_DRIVER", "software", 0);
    EmulatorParams p;
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &p, NOVIXEMU_MODEL_VELTRA);
    p.entry_callback = testing::touch_program;
    p.flags &= ~NOVIXEMU_FLAG_BUS_TIMING;
    p.frontend = NOVIXEMU_FRONTEND_WINDOW;
    p.speed = NOVIXEMU_SPEED_REALTIME;
    p.scale = 2;
    p.capture_selection = NOVIXEMU_CAPTURE_NONE;
    p.trace_path = nullptr;
    p.print_stats = 0;
    return p;
}

// Events the idle callback feeds the window, as a user would, keyed by displayed frame.
int idle_calls = 0;
void push_key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}
void push_button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

TEST(Window, ScaleIsTwoOrTheLargestThatFits) {
    EXPECT_EQ(choose_window_scale(0, 1920, 1080), 2u);
    EXPECT_EQ(choose_window_scale(0, 800, 500), 1u);
    EXPECT_EQ(choose_window_scale(0, 300, 200), 1u);
    EXPECT_EQ(choose_window_scale(5, 800, 500), 5u);
}

TEST(Window, StatusTextDrawsItsGlyphs) {
    std::vector<uint32_t> px(40 * 7, 0);
    draw_status_text(px, 40, 1, 1, "1 ?", 0xFFFFFFFF);
    // "1": a column down the middle of its first cell, a bar at the bottom; "?" is blank.
    EXPECT_EQ(px[1 * 40 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(px[5 * 40 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(px[1 * 40 + 1], 0u);
    for (int y = 0; y < 7; ++y) {
        for (int x = 9; x < 40; ++x)
            EXPECT_EQ(px[size_t(y) * 40 + size_t(x)], 0u);
    }
    EXPECT_EQ(status_line(59.94, 120, 118, 0), "FPS 59.9  FRAME 120  SWAPS 118  FAULTS 0");
}

TEST(Window, TheMouseIsTheTouchLeavingThePanelReleasesAndF12WritesAScreenshot) {
    if (!window_available())
        GTEST_SKIP() << "no display can be opened (set DISPLAY, or run under xvfb-run)";
    testing::reset_touch_program_log(false);
    const std::string dir = emulator_test::temp_path("novixemu_window_test");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EmulatorParams p = window_params();
    p.touch_source = NOVIXEMU_TOUCH_MOUSE;
    p.capture_dir = dir.c_str();
    p.frame_limit = 60;
    idle_calls = 0;
    p.idle_callback = [] {
        ++idle_calls;
        // The window is twice the panel: window pixel (200, 100) is panel pixel (100, 50).
        if (idle_calls == 10)
            push_button(SDL_MOUSEBUTTONDOWN, 200, 100);
        if (idle_calls == 20)
            push_key(SDLK_F12);
        // Dragged off the panel: the finger has left the glass.
        if (idle_calls == 30)
            push_motion(1500, 100);
        // A click quicker than a frame: both events come before the next sample.
        if (idle_calls == 40) {
            push_button(SDL_MOUSEBUTTONDOWN, 600, 300);
            push_button(SDL_MOUSEBUTTONUP, 600, 300);
        }
    };
    int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    testing::stop_touch_program();
    EXPECT_EQ(status, 0);
    // Uncalibrated, the chip reports the panel's raw units. The last touch seen is the quick click
    // at panel pixel (300, 150); the drag off the panel before it lifted the first press.
    RawTouch raw = panel_raw_touch({300, 150, true});
    EXPECT_EQ(touch_program_log().any_position.load(), uint32_t(raw.x) << 16 | uint32_t(raw.y));
    EXPECT_TRUE(touch_program_log().touch_lifted.load());
    bool screenshot = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        screenshot |= entry.path().filename().string().rfind("screenshot-", 0) == 0;
    }
    EXPECT_TRUE(screenshot);
    std::filesystem::remove_all(dir);
}

TEST(Window, TheAutopilotPlaysAProgramThroughAndEndsTheRun) {
    if (!window_available())
        GTEST_SKIP() << "no display can be opened (set DISPLAY, or run under xvfb-run)";
    testing::reset_touch_program_log(true);
    EmulatorParams p = window_params();
    p.touch_source = NOVIXEMU_TOUCH_AUTOPILOT;
    p.capture_dir = nullptr;
    p.idle_callback = nullptr;
    p.frame_limit = 20000;
    int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    testing::stop_touch_program();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(touch_program_log().calibration_result.load(), 1u);
    EXPECT_TRUE(touch_program_log().button_released.load());
}

}  // namespace
}  // namespace novixemu
