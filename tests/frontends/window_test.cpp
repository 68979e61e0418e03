// The window's geometry, keys and overlays, without a display.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frontends/window/key_table.h"
#include "frontends/window/overlay_font.h"
#include "frontends/window/overlays.h"
#include "frontends/window/panel_placement.h"

namespace novixemu {
namespace {

TEST(WindowScale, TwoOrTheLargestThatFitsAndATooLargeRequestIsReduced) {
    struct Case {
        uint32_t requested;
        int width, height;
        uint32_t scale;
        bool reduced;
    } cases[] = {
        {0, 1920, 1080, 2, false}, {0, 800, 500, 1, false},  {0, 300, 200, 1, false},
        {5, 2560, 1440, 5, false}, {8, 1600, 1000, 3, true}, {3, 800, 500, 1, true},
        {1, 300, 200, 1, false},
    };
    for (const Case& c : cases) {
        ScaleChoice got = choose_scale(c.requested, c.width, c.height);
        EXPECT_EQ(got.scale, c.scale) << c.requested << " on " << c.width << " x " << c.height;
        EXPECT_EQ(got.reduced, c.reduced) << c.requested << " on " << c.width << " x " << c.height;
    }
}

TEST(PanelPlacement, LetterboxedAtAWholeScaleOrFittedAndCentred) {
    struct Case {
        int width, height;
        bool fitted;
        PanelRectangle want;
    } cases[] = {
        {960, 544, false, {0, 0, 960, 544}},
        {1000, 700, false, {20, 78, 960, 544}},   // the spare room shared on both sides
        {1900, 544, false, {470, 0, 960, 544}},   // the height decides
        {1000, 700, true, {0, 66, 1000, 567}},    // fitted: the width decides, shape kept
        {400, 200, false, {-40, -36, 480, 272}},  // smaller than the panel: cut, centred
        {240, 136, true, {0, 0, 240, 136}},
    };
    for (const Case& c : cases) {
        PanelRectangle r = place_panel(c.width, c.height, c.fitted);
        EXPECT_EQ(r.x, c.want.x) << c.width << " x " << c.height;
        EXPECT_EQ(r.y, c.want.y) << c.width << " x " << c.height;
        EXPECT_EQ(r.width, c.want.width) << c.width << " x " << c.height;
        EXPECT_EQ(r.height, c.want.height) << c.width << " x " << c.height;
    }
}

TEST(PanelPlacement, TheWindowsCentreIsThePanelsCentreAndTheLetterboxIsOffThePanel) {
    // The window of the report: stretched to 1000 x 700 while the mouse was still divided by the
    // old scale. Through the panel's rectangle its centre is the panel's centre at any size.
    for (auto [w, h] : {std::pair{1000, 700}, {960, 544}, {1366, 768}, {482, 274}}) {
        for (bool fitted : {false, true}) {
            PanelRectangle r = place_panel(w, h, fitted);
            std::optional<PanelPoint> p = panel_point(r, w / 2, h / 2);
            ASSERT_TRUE(p) << w << " x " << h;
            EXPECT_EQ(p->x, 240) << w << " x " << h << (fitted ? " fitted" : "");
            EXPECT_EQ(p->y, 136) << w << " x " << h << (fitted ? " fitted" : "");
        }
    }
    PanelRectangle r = place_panel(1000, 700, false);
    EXPECT_FALSE(panel_point(r, 10, 350));  // the black band left of the panel
    EXPECT_FALSE(panel_point(r, 500, 70));  // above it
    EXPECT_EQ(panel_point(r, 20, 78)->x, 0);
    EXPECT_EQ(panel_point(r, 979, 621)->x, 479);
    EXPECT_EQ(panel_point(r, 979, 621)->y, 271);
    EXPECT_FALSE(panel_point(r, 980, 621));
}

TEST(WindowKeys, EveryActionHasAKeyNoKeyHasTwoAndTheHelpListsThemAll) {
    std::set<KeyAction> actions;
    std::set<SDL_Keycode> keys;
    for (const KeyBinding& b : key_table()) {
        EXPECT_TRUE(actions.insert(b.action).second) << b.name;
        for (SDL_Keycode k : b.keys) {
            if (k != SDLK_UNKNOWN) {
                EXPECT_TRUE(keys.insert(k).second) << b.name;
                EXPECT_EQ(find_key(k), &b);
            }
        }
    }
    EXPECT_EQ(actions.size(), size_t(KeyAction::InspectPrevious) + 1);
    EXPECT_EQ(find_key(SDLK_KP_PLUS)->action, KeyAction::ZoomIn);
    EXPECT_EQ(find_key(SDLK_q), nullptr);

    // The help overlay is drawn from the same table: one line for each row, then the mouse.
    std::vector<HelpLine> lines = help_lines();
    ASSERT_EQ(lines.size(), key_table().size() + 1);
    for (size_t i = 0; i < key_table().size(); ++i) {
        EXPECT_STREQ(lines[i].key, key_table()[i].name);
        EXPECT_STREQ(lines[i].what, key_table()[i].what);
    }
    OverlayImage help = help_image();
    EXPECT_LE(help.width, WINDOW_PANEL_WIDTH);
    EXPECT_LE(help.height, WINDOW_PANEL_HEIGHT);
}

TEST(WindowOverlays, TheFontDrawsItsGlyphsAndTheStatusLineSaysWhatTheRunDoes) {
    std::vector<uint32_t> px(40 * 7, 0);
    draw_text(px, 40, 1, 1, "1 ~", 0xFFFFFFFF);
    // "1": a column down the middle of its first cell, a bar at the bottom; "~" is blank.
    EXPECT_EQ(px[1 * 40 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(px[5 * 40 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(px[1 * 40 + 1], 0u);
    for (int y = 0; y < 7; ++y) {
        for (int x = 9; x < 40; ++x)
            EXPECT_EQ(px[size_t(y) * 40 + size_t(x)], 0u);
    }
    // Lower case draws as capitals.
    std::vector<uint32_t> upper(20 * 7, 0), lower(20 * 7, 0);
    draw_text(upper, 20, 0, 0, "KEY", 1);
    draw_text(lower, 20, 0, 0, "key", 1);
    EXPECT_EQ(upper, lower);

    RunStatus s{59.94, 120, 118, 0, false, false, false};
    EXPECT_EQ(status_text(s), "FPS 59.9  FRAME 120  SWAPS 118  FAULTS 0");
    s.paused = s.recording = true;
    EXPECT_EQ(status_text(s), "FPS 59.9  FRAME 120  SWAPS 118  FAULTS 0  PAUSED  REC");
}

// A key pressed again (+ at the largest scale, F12 twice on a full disk) says its line once, for
// the whole time from the last press; the lines stay in the order they were last said, the
// oldest going first.
TEST(WindowNotices, ALineSaidAgainShowsOnceFromItsLastTime) {
    using namespace std::chrono_literals;
    const auto t = std::chrono::steady_clock::time_point{} + 100s;
    NoticeBoard board;
    board.show("zoom: scale 2 is the largest", NoticeKind::Done, t);
    board.show("screenshot written", NoticeKind::Done, t + 1s);
    board.show("zoom: scale 2 is the largest", NoticeKind::Done, t + 2s);
    std::vector<std::string> lines;
    for (const Notice& n : board.notices())
        lines.push_back(n.line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"screenshot written", "zoom: scale 2 is the largest"}));
    EXPECT_TRUE(board.update(t + NOTICE_TIME + 1500ms));
    ASSERT_EQ(board.notices().size(), 1u);
    EXPECT_EQ(board.notices().front().line, "zoom: scale 2 is the largest");
    EXPECT_FALSE(board.update(t + 2s + NOTICE_TIME));
    // The same words as an error are another line.
    board.show("cannot write", NoticeKind::Done, t);
    board.show("cannot write", NoticeKind::Failed, t);
    EXPECT_EQ(board.notices().size(), 2u);
}

}  // namespace
}  // namespace novixemu
