// Touch scripts: what the parser accepts and refuses, and how a player turns lines into touches.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "bus_helpers.h"
#include "session/touch/touch_script.h"
#include "swap_frames.h"

namespace novixemu {
namespace {

using A = TouchAction;

TouchScriptLine line_at(uint32_t line, uint32_t frame, A action, int32_t x = 0, int32_t y = 0) {
    TouchScriptLine l;
    l.line = line;
    l.frame = frame;
    l.action = action;
    l.x = x;
    l.y = y;
    return l;
}

TouchScriptLine after_swap(uint32_t line, uint32_t swap, uint32_t since, A action, int32_t x = 0,
                           int32_t y = 0) {
    TouchScriptLine l = line_at(line, since, action, x, y);
    l.swap = swap;
    return l;
}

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
        line_at(2, 0, A::TapTarget),       line_at(4, 0, A::TapTarget),
        line_at(5, 12, A::Press, 10, 271), line_at(6, 12, A::Move, 479, 0),
        line_at(7, 30, A::Release),        line_at(8, 40, A::End),
    };
    EXPECT_EQ(p.script->clock, TouchClock::Frames);
    EXPECT_EQ(p.script->lines, want);
}

TEST(TouchScriptParser, ReadsLinesTimedBySwapsAndCaptures) {
    const char* text =
        "# a recorded session\n"
        "after swap 63 +1  press 48 34      # frame 120\n"
        "after  swap\t63 +4 release\n"
        "after swap 63 +4 capture target-1_held\n"
        "after swap 64 +0 capture next\n"
        "after swap 900 +0 end\n";
    TouchScriptParse p = parse_touch_script(text);
    ASSERT_TRUE(p.script) << p.error;
    TouchScriptLine held = after_swap(4, 63, 4, A::Capture),
                    next = after_swap(5, 64, 0, A::Capture);
    held.name = "target-1_held";
    next.name = "next";
    std::vector<TouchScriptLine> want = {after_swap(2, 63, 1, A::Press, 48, 34),
                                         after_swap(3, 63, 4, A::Release), held, next,
                                         after_swap(6, 900, 0, A::End)};
    EXPECT_EQ(p.script->clock, TouchClock::Swaps);
    EXPECT_EQ(p.script->lines, want);
    ASSERT_TRUE(parse_touch_script("5 capture title").script);
    EXPECT_TRUE(parse_touch_script("5 capture " + std::string(64, 'a')).script);
    EXPECT_TRUE(parse_touch_script("5 capture " + std::string(65, 'a'))
                    .error.ends_with("(65 bytes)\": expected 1 to 64 letters, digits, - or _"));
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
         "line 2: expected an action after the frame number (press, move, release, tap-target, "
         "capture or end)"},
        {"10 push 1 2",
         "line 1: unknown action \"push\" (expected press, move, release, "
         "tap-target, capture or end)"},
        {"10 Press 1 2",
         "line 1: unknown action \"Press\" (expected press, move, release, "
         "tap-target, capture or end)"},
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
        // Times by the program's swaps.
        {"after 5 +1 press 1 1",
         "line 1: expected \"after swap N +F\" (the swap the line follows, then the frames since "
         "it)"},
        {"after swap", "line 1: expected the swap's number after \"after swap\""},
        {"after swap x +1 end", "line 1: expected a swap number, found \"x\""},
        {"after swap 2147483648 +1 end",
         "line 1: swap 2147483648 is too large (at most 2147483647)"},
        {"after swap 5", "line 1: expected the frames since swap 5 as +F after it"},
        {"after swap 5 1 end", "line 1: expected the frames since swap 5 as +F, found \"1\""},
        {"after swap 5 +x end", "line 1: expected the frames since swap 5 as +F, found \"+x\""},
        {"after swap 5 +-1 end", "line 1: expected the frames since swap 5 as +F, found \"+-1\""},
        {"after swap 5 +1",
         "line 1: expected an action after the swap (press, move, release, tap-target, capture "
         "or end)"},
        {"after swap 5 +0 press 1 1",
         "line 1: +0 is the frame that takes swap 5, drawn before a touch could follow it "
         "(expected +1 or more)"},
        {"after swap 5 +3 press 1 1\nafter swap 5 +2 release",
         "line 2: after swap 5 +2 comes before after swap 5 +3 of line 1"},
        {"after swap 6 +1 press 1 1\nafter swap 5 +90 release",
         "line 2: after swap 5 +90 comes before after swap 6 +1 of line 1"},
        {"# mixed\n1 press 1 1\nafter swap 5 +1 release",
         "line 3: a swap, but line 2 times the script by frame numbers: a script keeps to one "
         "clock"},
        {"after swap 5 +1 press 1 1\n90 release",
         "line 2: a frame number, but line 1 times the script by swaps (after swap N +F): a "
         "script keeps to one clock"},
        // A capture's name goes into a file name.
        {"10 capture", "line 1: capture expects one name (the picture is frame-NNNNNN-NAME.png)"},
        {"10 capture a b",
         "line 1: capture expects one name (the picture is frame-NNNNNN-NAME.png)"},
        {"10 capture ../up",
         "line 1: capture name \"../up\": expected 1 to 64 letters, digits, - or _"},
        {"10 capture a/b",
         "line 1: capture name \"a/b\": expected 1 to 64 letters, digits, - or _"},
        {"10 capture x.png",
         "line 1: capture name \"x.png\": expected 1 to 64 letters, digits, - or _"},
        {"10 capture title\n10 capture again", "line 2: line 1 captures this frame already"},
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

// Plays a script against a program's frames (swap_frames.h), with a target on screen from frame
// `target_from` on.
struct SwapRun {
    std::vector<TouchStep> steps;         // steps[f]: the step before frame f, as in play()
    std::vector<SwapPosition> on_screen;  // on_screen[f]: what frame f - 1 showed (steps[f]'s)
};

SwapRun play_swaps(const std::string& text, const std::string& frames,
                   uint64_t target_from = UINT64_MAX) {
    TouchScriptParse p = parse_touch_script(text);
    EXPECT_TRUE(p.script) << p.error;
    TouchScriptPlayer player(*p.script);
    const std::vector<SwapPosition> positions = emulator_test::swap_positions(frames);
    SwapRun run{{TouchStep{}}, {SwapPosition{}}};
    for (uint64_t f = 1; f <= frames.size() + 1; ++f) {
        ShownFrame shown;
        shown.number = f - 1;
        shown.position = positions[f - 1];
        if (shown.number >= target_from)
            shown.calibration_target = CalibrationTarget{1, 0, CALIBRATION_TARGETS[0]};
        run.steps.push_back(player.step(f, f == 1 ? nullptr : &shown));
        run.on_screen.push_back(shown.position);
        if (run.steps.back().end)
            break;
    }
    return run;
}

// What the panel was given while each list was on screen: the touch made F frames after a list
// first showed, keyed by that position, for the frames that made a touch.
std::map<std::pair<uint64_t, uint64_t>, std::string> touches_by_position(const SwapRun& run) {
    std::map<std::pair<uint64_t, uint64_t>, std::string> out;
    for (size_t f = 1; f < run.steps.size(); ++f) {
        const ScreenTouch& t = run.steps[f].touch;
        out[{run.on_screen[f].swap, run.on_screen[f].frames_since}] =
            t.pressed ? std::to_string(t.x) + "," + std::to_string(t.y) : "up";
    }
    return out;
}

TEST(TouchScriptPlayer, TimedBySwapsTouchesMeetTheSameListsWhateverAPauseTookInFrames) {
    // Swap 1 at once, a pause of the program, then a list a frame, but for one frame the
    // program was too slow for (swap 3 shows twice).
    const std::string script =
        "after swap 3 +2 press 10 20\nafter swap 5 +1 move 30 40\nafter swap 6 +1 release\n"
        "after swap 9 +0 end";
    const std::string after_pause = "SS.SSSSSSSS";
    const SwapRun short_pause = play_swaps(script, "S" + std::string(40, '.') + after_pause);
    const SwapRun long_pause = play_swaps(script, "S" + std::string(75, '.') + after_pause);
    auto touches = touches_by_position(short_pause), touches_long = touches_by_position(long_pause);
    // Past the pause, each list was on screen for the same touches.
    std::erase_if(touches, [](const auto& t) { return t.first.first < 2; });
    std::erase_if(touches_long, [](const auto& t) { return t.first.first < 2; });
    EXPECT_EQ(touches, touches_long);
    EXPECT_EQ((touches[{3, 0}]), "up");
    EXPECT_EQ((touches[{3, 1}]), "10,20");  // made while swap 3's second frame is on screen
    EXPECT_EQ((touches[{4, 0}]), "10,20");
    EXPECT_EQ((touches[{5, 0}]), "30,40");
    EXPECT_EQ((touches[{6, 0}]), "up");
    // The end lets swap 9's first frame be shown: frame 1 + 40 (or 75) + 9.
    EXPECT_TRUE(short_pause.steps.back().end);
    EXPECT_EQ(short_pause.steps.size() - 2, 50u);
    EXPECT_EQ(long_pause.steps.size() - 2, 85u);
}

TEST(TouchScriptPlayer, TimedBySwapsLateLinesActOnceALaterListShowsAndATapStaysATap) {
    // Recorded where swap 2 stayed 30 frames; here the program swaps again after 5. The press
    // (due at +20), the move (+25) and the release (due on swap 3) all fall due once swap 3
    // shows: the move catches up with the press at once, the release waits a frame, so the tap
    // is still made.
    const SwapRun run =
        play_swaps("after swap 2 +20 press 1 1\nafter swap 2 +25 move 2 2\nafter swap 3 +1 release",
                   "SS....SSSSSS");
    auto touches = touches_by_position(run);
    EXPECT_EQ((touches[{2, 4}]), "up");
    EXPECT_EQ((touches[{3, 0}]), "2,2");
    EXPECT_EQ((touches[{4, 0}]), "up");
    EXPECT_TRUE(run.steps.back().end);
}

TEST(TouchScriptPlayer, TimedBySwapsACaptureNamesTheFrameItTimes) {
    const SwapRun run = play_swaps(
        "after swap 0 +0 capture start\nafter swap 2 +0 capture second\n"
        "after swap 2 +2 capture second-again\nafter swap 4 +0 end",
        "S.S..S.S");
    std::vector<std::pair<uint64_t, std::string>> stages;
    for (size_t f = 1; f < run.steps.size(); ++f) {
        if (!run.steps[f].stage.empty())
            stages.push_back({f - 1, run.steps[f].stage});
    }
    // Swap 0 is before frame 1, so its +0 is the first frame shown; swap 2 is frame 3.
    const std::vector<std::pair<uint64_t, std::string>> want = {
        {1, "start"}, {3, "second"}, {5, "second-again"}};
    EXPECT_EQ(stages, want);
    EXPECT_EQ(run.steps.size() - 2, 8u);  // the end shows frame 8, swap 4
}

TEST(TouchScriptPlayer, TimedBySwapsATapTargetWaitsForItsTarget) {
    const SwapRun run = play_swaps("after swap 1 +1 tap-target\nafter swap 9 +1 press 5 5",
                                   "S" + std::string(30, 'S'), 12);
    // The target shows from frame 12: the tap is made while it is on screen.
    EXPECT_FALSE(run.steps[12].touch.pressed);
    EXPECT_TRUE(run.steps[13].touch.pressed);
    EXPECT_EQ(run.steps[13].touch.x, CALIBRATION_TARGETS[0].x);
    EXPECT_FALSE(run.steps[13 + TAP_FRAMES].touch.pressed);
    // The line after it is due long before (swap 9 showed at frame 9): it follows the tap.
    EXPECT_EQ(run.steps[14 + TAP_FRAMES].touch.x, 5);
}

TEST(TouchScriptPlayer, TimedBySwapsASwapThatNeverComesEndsTheRun) {
    const SwapRun run = play_swaps("after swap 1 +1 press 5 5\nafter swap 2 +1 release",
                                   "S" + std::string(SWAP_PATIENCE + 50, '.'));
    ASSERT_TRUE(run.steps.back().end);
    // Frame 1 took swap 1; the release waits while frames 2 .. 3601 show it again.
    EXPECT_EQ(run.steps.size() - 1, SWAP_PATIENCE + 2);
    EXPECT_EQ(run.steps.back().failure,
              "line 2: swap 2 did not come: the program showed no new list for 3600 frames after "
              "swap 1");
}

}  // namespace
}  // namespace novixemu
