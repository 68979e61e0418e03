// CC_TOUCH_CALIBRATE: the solver and the routine, against a stand-in for the chip.
#include <gtest/gtest.h>

#include <cmath>

#include "core/calibration.h"
#include "render/display_list_words.h"
#include "touch_test_support.h"

namespace novixemu {
namespace {

using testing::FakeChip;

std::array<RawMean, 3> raw_of_targets() {
    std::array<RawMean, 3> means;
    for (size_t i = 0; i < 3; ++i) {
        RawTouch t = panel_raw_touch({CALIBRATION_TARGETS[i].x, CALIBRATION_TARGETS[i].y, true});
        means[i] = {double(t.x), double(t.y)};
    }
    return means;
}

TEST(CalibrationSolver, MapsEachRawPointOntoItsTargetExactly) {
    std::array<RawMean, 3> raw = {RawMean{100.5, 900.25}, RawMean{880, 870}, RawMean{130, 120.75}};
    std::optional<TouchTransform> t = solve_touch_transform(CALIBRATION_TARGETS, raw);
    ASSERT_TRUE(t);
    for (size_t i = 0; i < 3; ++i) {
        double x = (t->a * raw[i].x + t->b * raw[i].y + t->c) / 65536.0;
        double y = (t->d * raw[i].x + t->e * raw[i].y + t->f) / 65536.0;
        EXPECT_NEAR(x, CALIBRATION_TARGETS[i].x, 0.02) << "target " << i;
        EXPECT_NEAR(y, CALIBRATION_TARGETS[i].y, 0.02) << "target " << i;
    }
}

TEST(CalibrationSolver, DegeneratePointsGiveNoTransform) {
    struct Case {
        const char* name;
        std::array<RawMean, 3> raw;
    } cases[] = {
        {"one place", {RawMean{500, 500}, RawMean{500, 500}, RawMean{500, 500}}},
        {"on one line", {RawMean{100, 100}, RawMean{300, 300}, RawMean{700, 700}}},
        {"nearly one place", {RawMean{500, 500}, RawMean{500.5, 500}, RawMean{500, 500.5}}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(solve_touch_transform(CALIBRATION_TARGETS, c.raw)) << c.name;
}

TEST(CalibrationSolver, EveryPixelReportsWithinOnePixelAfterCalibration) {
    TouchTransform t = *solve_touch_transform(CALIBRATION_TARGETS, raw_of_targets());
    int worst = 0;
    for (int32_t y = 0; y < 272; ++y) {
        for (int32_t x = 0; x < 480; ++x) {
            RawTouch r = panel_raw_touch({x, y, true});
            TouchPosition p = transform_raw_touch(t, r.x, r.y);
            worst = std::max({worst, std::abs(p.x - x), std::abs(p.y - y)});
        }
    }
    EXPECT_LE(worst, 1);
}

// Runs the routine against the stand-in. `tap` says where the user touches target `index` (or
// nothing for a missed one); each tap is a press of `hold` frames after `wait` frames.
struct CalibrationRun {
    RoutineStep last = RoutineStep::Waiting;
    uint32_t frames = 0;
    std::vector<uint32_t> targets_seen;  // index of each target as the status reported it
};

template <typename Tap>
CalibrationRun run_calibration(CalibrationRoutine& routine, FakeChip& chip, Tap tap,
                               uint32_t wait = 5, uint32_t hold = 3) {
    CalibrationRun run;
    ScreenTouch touch;
    uint32_t shown_for = 0;
    std::optional<uint32_t> tapped_sequence;
    for (; run.frames < 2000; ++run.frames) {
        run.last = routine.step(chip);
        if (run.last == RoutineStep::Finished)
            break;
        std::optional<CalibrationTarget> t = chip.log.shown();
        if (t && (run.targets_seen.empty() || run.targets_seen.back() != t->index)) {
            run.targets_seen.push_back(t->index);
            shown_for = 0;
        }
        ++shown_for;
        touch.pressed = false;
        if (t && shown_for > wait && shown_for <= wait + hold) {
            touch = tap(t->index);
        }
        chip.display_frame(touch);
    }
    return run;
}

TEST(CalibrationRoutine, SolvesFromTapsOnTheTargetsAndKeepsThePrompt) {
    FakeChip chip;
    const uint32_t prompt[] = {0x26000007, 0x04FFFFFF, 0x9C4C5704};
    chip.write_list(0, prompt);
    chip.set_list_fill(sizeof prompt);
    CalibrationRoutine routine;
    CalibrationRun run = run_calibration(routine, chip, [](uint32_t i) {
        return ScreenTouch{CALIBRATION_TARGETS[i].x, CALIBRATION_TARGETS[i].y, true};
    });
    ASSERT_EQ(run.last, RoutineStep::Finished);
    EXPECT_EQ(run.targets_seen, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(routine.result(), 1u);
    // The last target stays on screen until the program's next list is displayed.
    chip.request_swap();
    chip.display_frame({});
    EXPECT_FALSE(chip.log.shown());
    EXPECT_EQ(chip.list_fill(), sizeof prompt);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(chip.list[i], prompt[i]) << "prompt word " << i;
    EXPECT_EQ(chip.list[3], DL_WORD_LIST_END);

    TouchTransform t = routine.transform();
    for (ScreenTouch s :
         {ScreenTouch{0, 0, true}, ScreenTouch{479, 271, true}, ScreenTouch{240, 212, true}}) {
        RawTouch r = panel_raw_touch(s);
        TouchPosition p = transform_raw_touch(t, r.x, r.y);
        EXPECT_LE(std::abs(p.x - s.x), 1);
        EXPECT_LE(std::abs(p.y - s.y), 1);
    }
}

TEST(CalibrationRoutine, ShowsThePromptWithTheAnimatedDotAfterIt) {
    FakeChip chip;
    const uint32_t prompt[] = {0x26000007, 0x04FFFFFF};
    chip.write_list(0, prompt);
    chip.set_list_fill(sizeof prompt);
    CalibrationRoutine routine;
    ASSERT_EQ(routine.step(chip), RoutineStep::Waiting);
    EXPECT_TRUE(chip.swap_incomplete());
    chip.display_frame({});
    std::vector<uint32_t> first = chip.words_until_end(chip.shown, 0);
    EXPECT_EQ(first[0], prompt[0]);
    EXPECT_EQ(first[1], prompt[1]);
    EXPECT_EQ(first[2], dl_word(DL_PUSH_STATE, 0));
    EXPECT_EQ(first.back(), DL_WORD_LIST_END);
    // The dot is at the first target's pixel centre, and it moves from frame to frame.
    const uint32_t dot = dl_vertex_fine_word(48 * 16 + 8, 34 * 16 + 8);
    EXPECT_NE(std::find(first.begin(), first.end(), dot), first.end());
    for (int i = 0; i < 10; ++i) {
        routine.step(chip);
        chip.display_frame({});
    }
    EXPECT_NE(chip.words_until_end(chip.shown, 0), first);
}

TEST(CalibrationRoutine, TapsInOnePlaceAreDegenerateAndLeaveNoTransform) {
    FakeChip chip;
    CalibrationRoutine routine;
    CalibrationRun run = run_calibration(routine, chip, [](uint32_t) {
        return ScreenTouch{240, 136, true};
    });
    ASSERT_EQ(run.last, RoutineStep::Finished);
    EXPECT_EQ(routine.result(), 0u);
}

TEST(CalibrationRoutine, APressHeldFromBeforeTheTargetDoesNotCount) {
    FakeChip chip;
    CalibrationRoutine routine;
    // The finger is down on the first target before and while it appears: only after a release
    // and a new press does the first target take its point.
    uint32_t frame = 0;
    ScreenTouch held{48, 34, true};
    for (; frame < 30; ++frame) {
        routine.step(chip);
        chip.display_frame(held);
    }
    EXPECT_EQ(chip.log.shown()->index, 0u);
    CalibrationRun run = run_calibration(routine, chip, [](uint32_t i) {
        return ScreenTouch{CALIBRATION_TARGETS[i].x, CALIBRATION_TARGETS[i].y, true};
    });
    ASSERT_EQ(run.last, RoutineStep::Finished);
    EXPECT_EQ(routine.result(), 1u);
}

TEST(CalibrationRoutine, AveragesTheSamplesOfAPress) {
    FakeChip chip;
    CalibrationRoutine routine;
    // Each press wobbles by two pixels either side of the target across its frames; the mean
    // lands on the target.
    uint32_t n = 0;
    CalibrationRun run = run_calibration(
        routine, chip,
        [&](uint32_t i) {
            int32_t wobble = (n++ % 2) ? 2 : -2;
            return ScreenTouch{CALIBRATION_TARGETS[i].x + wobble, CALIBRATION_TARGETS[i].y - wobble,
                               true};
        },
        5, 4);
    ASSERT_EQ(routine.result(), 1u);
    TouchTransform t = routine.transform();
    RawTouch r = panel_raw_touch({240, 136, true});
    TouchPosition p = transform_raw_touch(t, r.x, r.y);
    EXPECT_LE(std::abs(p.x - 240), 1);
    EXPECT_LE(std::abs(p.y - 136), 1);
}

// The press a target takes, frame by frame as the display records it: (shown, touch) pairs with
// the record expected after each frame.
TEST(TargetTouchLog, TakesTheFirstPressThatBeginsWhileTheTargetIsShown) {
    const CalibrationTarget first{1, 0, {48, 34}}, second{2, 1, {432, 34}}, third{3, 2, {48, 238}};
    const RawTouch up{}, at_a{100, 200, true}, at_b{104, 210, true};
    struct Frame {
        const char* what;
        std::optional<CalibrationTarget> swap_to;  // attached and swapped in before the frame
        RawTouch raw;
        bool pressed, complete;
        uint32_t samples;
    };
    const Frame frames[] = {
        {"down before the target", std::nullopt, at_a, false, false, 0},
        {"target shows, finger still down", first, at_a, false, false, 0},
        {"a finger already down is ignored", first, at_a, false, false, 0},
        {"it lifts", std::nullopt, up, false, false, 0},
        {"a new press counts", std::nullopt, at_a, true, false, 1},
        {"and sums", std::nullopt, at_b, true, false, 2},
        {"the release completes it", std::nullopt, up, false, true, 2},
        {"a second press changes nothing", std::nullopt, at_b, false, true, 2},
        {"the next target starts afresh", second, at_b, false, false, 0},
        {"after a release", second, up, false, false, 0},
        {"its own press", std::nullopt, at_b, true, false, 1},
        {"released", std::nullopt, up, false, true, 1},
        // A frame's sample is the touch made while it was on screen: the panel was free in the
        // frame before, so a press in the target's first frame began while it was shown.
        {"a press in the next target's first frame", third, at_a, true, false, 1},
    };
    TargetTouchLog log;
    for (const Frame& f : frames) {
        if (f.swap_to) {
            log.attach(f.swap_to);
            log.on_swap();
        }
        log.sample(f.raw);
        TargetPress p = log.press();
        EXPECT_EQ(p.pressed, f.pressed) << f.what;
        EXPECT_EQ(p.complete, f.complete) << f.what;
        EXPECT_EQ(p.samples, f.samples) << f.what;
    }
    EXPECT_EQ(log.press().sequence, 3u);
    EXPECT_EQ(log.shown()->index, 2u);
}

TEST(TargetTouchLog, ATargetShowsFromTheSwapThatDisplaysItsList) {
    TargetTouchLog log;
    log.attach(CalibrationTarget{1, 0, {48, 34}});
    EXPECT_FALSE(log.shown()) << "attached but not yet displayed";
    log.on_swap();
    EXPECT_EQ(log.shown()->sequence, 1u);
    log.on_swap();  // the program's own list: no target
    EXPECT_FALSE(log.shown());
}

// A coprocessor that runs many frames late still takes every tap: the press is recorded by the
// display, whenever the routine next looks.
TEST(CalibrationRoutine, ACoprocessorManyFramesLateLosesNoTap) {
    FakeChip chip;
    CalibrationRoutine routine;
    uint32_t frame_of_target = 0, sequence = 0;
    RoutineStep last = RoutineStep::Waiting;
    for (uint32_t frame = 0; frame < 400 && last != RoutineStep::Finished; ++frame) {
        if (frame % 7 == 0)  // the routine steps on every seventh frame only
            last = routine.step(chip);
        std::optional<CalibrationTarget> t = chip.log.shown();
        if (t && t->sequence != sequence) {
            sequence = t->sequence;
            frame_of_target = 0;
        }
        ScreenTouch touch;
        // One frame after the target shows, a press of two frames: the routine never sees it down.
        if (t && frame_of_target >= 1 && frame_of_target <= 2)
            touch = {t->point.x, t->point.y, true};
        ++frame_of_target;
        chip.display_frame(touch);
    }
    ASSERT_EQ(last, RoutineStep::Finished);
    EXPECT_EQ(routine.result(), 1u);
}

}  // namespace
}  // namespace novixemu
