// Touch scripts: what the parser accepts and refuses, and how a player turns lines into touches.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "bus_helpers.h"
#include "session/touch/touch_script.h"

namespace novixemu {
namespace {

using A = TouchAction;

TEST(TouchScriptParser, ReadsActionsCommentsAndBlankLines) {
    const char* text =
        "# calibration first\n"
        "0 tap-target\n"
        "\n"
        "0\ttap-target   # same frame: after the first\n"
        "  12 press 10 271\r\n"
        "12 move 479 0\n"
        "30 release\n"
        "40 end";
    TouchScriptParse p = parse_touch_script(text);
    ASSERT_TRUE(p.script) << p.error;
    std::vector<TouchScriptLine> want = {
        {2, 0, A::TapTarget, 0, 0}, {4, 0, A::TapTarget, 0, 0}, {5, 12, A::Press, 10, 271},
        {6, 12, A::Move, 479, 0},   {7, 30, A::Release, 0, 0},  {8, 40, A::End, 0, 0},
    };
    EXPECT_EQ(p.script->lines, want);
}

TEST(TouchScriptParser, RefusesMalformedLinesWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"x press 1 2", "line 1: expected a frame number, found \"x\""},
        {"-1 release", "line 1: expected a frame number, found \"-1\""},
        {"1.5 release", "line 1: expected a frame number, found \"1.5\""},
        {"2147483648 end", "line 1: frame 2147483648 is too large (at most 2147483647)"},
        {"# c\n10",
         "line 2: expected an action after the frame number (press, move, release, tap-target or "
         "end)"},
        {"10 push 1 2",
         "line 1: unknown action \"push\" (expected press, move, release, tap-target or end)"},
        {"10 Press 1 2",
         "line 1: unknown action \"Press\" (expected press, move, release, tap-target or end)"},
        {"10 press 1", "line 1: press expects X and Y in pixels"},
        {"10 press 1 2 3", "line 1: press expects X and Y in pixels"},
        {"10 press a 2", "line 1: expected X as a whole number, found \"a\""},
        {"10 press 1 2y", "line 1: expected Y as a whole number, found \"2y\""},
        {"10 press 480 2", "line 1: x 480 is off the panel (0 to 479)"},
        {"10 press -1 2", "line 1: x -1 is off the panel (0 to 479)"},
        {"10 press 1 272", "line 1: y 272 is off the panel (0 to 271)"},
        {"10 release now", "line 1: release takes no arguments, found \"now\""},
        {"10 end 5", "line 1: end takes no arguments, found \"5\""},
        {"20 press 1 1\n10 release", "line 2: frame 10 comes before frame 20 of line 1"},
        {"0 press 1 1\n5 press 2 2", "line 2: press while already pressed (pressed on line 1)"},
        {"0 move 1 1", "line 1: move without a press"},
        {"0 press 1 1\n1 release\n2 release", "line 3: release without a press"},
        {"0 press 1 1\n1 tap-target", "line 2: tap-target while pressed (pressed on line 1)"},
        {"0 end\n\n# fine\n5 press 1 1", "line 4: nothing may follow the end on line 1"},
        // Without a single action the run would end before its first frame.
        {"", "line 1: the script has no actions (expected lines such as \"1 tap-target\")"},
        {"# nothing\n\n",
         "line 2: the script has no actions (expected lines such as \"1 tap-target\")"},
        // A word is quoted cut short, its control characters escaped.
        {"\x1b[2J release", "line 1: expected a frame number, found \"\\x1B[2J\""},
    };
    for (const Case& c : cases) {
        TouchScriptParse p = parse_touch_script(c.text);
        EXPECT_FALSE(p.script) << c.text;
        EXPECT_EQ(p.error, c.error) << c.text;
    }
}

TEST(TouchScriptParser, NamesAFileItCannotReadOrParse) {
    TouchScriptParse missing = load_touch_script("/nonexistent/touch.txt");
    EXPECT_FALSE(missing.script);
    EXPECT_EQ(missing.error.rfind("cannot read touch script \"/nonexistent/touch.txt\": ", 0), 0u)
        << missing.error;

    const std::string path = emulator_test::temp_path("touch_script_test.txt");
    std::ofstream(path) << "0 press 1 1\n1 wiggle\n";
    TouchScriptParse bad = load_touch_script(path);
    EXPECT_EQ(bad.error.rfind("line 2: unknown action \"wiggle\"", 0), 0u) << bad.error;
    std::remove(path.c_str());
}

// Plays a script; steps[f] is the step before displayed frame f (frames count from 1, steps[0]
// is unused). From shown frame `target_from` on, the shown frames carry calibration targets, a new
// one every 20 frames.
std::vector<TouchStep> play(const char* text, uint64_t frames, uint64_t target_from = UINT64_MAX) {
    TouchScriptParse p = parse_touch_script(text);
    EXPECT_TRUE(p.script) << p.error;
    TouchScriptPlayer player(*p.script);
    std::vector<TouchStep> steps(1);
    for (uint64_t f = 1; f <= frames; ++f) {
        ShownFrame shown;
        shown.number = f - 1;
        if (shown.number >= target_from) {
            uint32_t k = uint32_t((shown.number - target_from) / 20);
            shown.calibration_target = CalibrationTarget{k + 1, k % 3, CALIBRATION_TARGETS[k % 3]};
        }
        steps.push_back(player.step(f, f == 1 ? nullptr : &shown));
        if (steps.back().end)
            break;
    }
    return steps;
}

TEST(TouchScriptPlayer, ActionsHoldFromTheirFrameAndEndStopsAfterItsFrame) {
    std::vector<TouchStep> s = play("2 press 10 20\n4 move 30 40\n5 release\n7 end", 100);
    ASSERT_EQ(s.size(), 9u);
    EXPECT_FALSE(s[1].touch.pressed);
    EXPECT_TRUE(s[2].touch.pressed);
    EXPECT_EQ(s[3].touch.x, 10);
    EXPECT_EQ(s[4].touch.x, 30);
    EXPECT_EQ(s[4].touch.y, 40);
    EXPECT_FALSE(s[5].touch.pressed);
    EXPECT_FALSE(s[7].end);
    EXPECT_TRUE(s[8].end);
    EXPECT_TRUE(play("0 end", 10)[1].end);
}

TEST(TouchScriptPlayer, WithoutAnEndTheRunStopsAfterTheLastActionWasShown) {
    std::vector<TouchStep> s = play("3 press 1 1\n3 release", 100);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_FALSE(s[3].end);
    EXPECT_TRUE(s[4].end);
}

TEST(TouchScriptPlayer, TapTargetWaitsForEachNewTargetAndDelaysTheLinesAfterIt) {
    // Targets are shown from frame 10 (seen by the step before frame 11), 30 and 50.
    std::vector<TouchStep> s = play("1 tap-target\n1 tap-target\n2 press 5 5\n3 release", 200, 10);
    std::vector<uint64_t> presses;
    for (size_t f = 1; f < s.size(); ++f) {
        if (s[f].touch.pressed && !s[f - 1].touch.pressed)
            presses.push_back(f);
    }
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0], 11u);
    EXPECT_EQ(s[11].touch.x, CALIBRATION_TARGETS[0].x);
    EXPECT_FALSE(s[11 + TAP_FRAMES].touch.pressed);
    EXPECT_EQ(presses[1], 31u);
    EXPECT_EQ(s[31].touch.x, CALIBRATION_TARGETS[1].x);
    // The second tap, due at frame 1, ended with its release in frame 35: what was due at frame
    // 1 now comes at 36, so line 3 moves from frame 2 to 37 and its release from 3 to 38.
    EXPECT_EQ(presses[2], 37u);
    EXPECT_EQ(s[37].touch.x, 5);
    EXPECT_FALSE(s[38].touch.pressed);
    EXPECT_TRUE(s.back().end);
}

TEST(TouchScriptPlayer, ATapTargetGivesUpAfter600FramesWithoutATarget) {
    // Due at frame 5: frames 5 to 604 are its 600 frames of waiting; it fails before 605.
    std::vector<TouchStep> s = play("1 press 2 2\n2 release\n5 tap-target\n9 press 1 1", 1000);
    ASSERT_EQ(s.size(), 606u);
    EXPECT_FALSE(s[604].end);
    EXPECT_TRUE(s[605].end);
    EXPECT_EQ(s[605].failure, "line 3: no calibration target appeared within 600 frames");
    EXPECT_FALSE(s[605].touch.pressed);
    // A target on the last frame of the wait is still tapped.
    std::vector<TouchStep> late = play("5 tap-target\n", 1000, 603);
    ASSERT_GT(late.size(), 605u);
    EXPECT_TRUE(late[604].touch.pressed);
    EXPECT_TRUE(late.back().failure.empty());
}

}  // namespace
}  // namespace novixemu
