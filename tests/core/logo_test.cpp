// CC_PLAY_LOGO: the animation's lists and the routine's end state, against a stand-in chip.
#include <gtest/gtest.h>

#include "core/logo.h"
#include "render/display_list_words.h"
#include "render/renderer.h"
#include "touch_test_support.h"

namespace novixemu {
namespace {

TEST(Logo, EveryFrameIsOneCompleteListWithoutTags) {
    for (uint32_t f = 0; f < LOGO_FRAMES; ++f) {
        std::vector<uint32_t> w = logo_frame_words(f);
        ASSERT_FALSE(w.empty());
        EXPECT_LE(w.size(), size_t(DISPLAY_LIST_WORDS)) << "frame " << f;
        EXPECT_EQ(w.back(), DL_WORD_LIST_END) << "frame " << f;
        EXPECT_EQ(std::count(w.begin(), w.end(), DL_WORD_LIST_END), 1) << "frame " << f;
        for (uint32_t word : w) {
            ASSERT_FALSE(is_coprocessor_command(word)) << "frame " << f;
            if (!is_vertex_fine(word) && !is_vertex_cell(word) && opcode_of(word) == DL_SET_TAG) {
                EXPECT_EQ(word & 0xFF, 0u) << "frame " << f;
            }
        }
        EXPECT_EQ(logo_frame_words(f), w) << "frame " << f << " is not deterministic";
    }
    // It is an animation: the first, middle and last frames differ.
    EXPECT_NE(logo_frame_words(0), logo_frame_words(LOGO_FRAMES / 2));
    EXPECT_NE(logo_frame_words(LOGO_FRAMES / 2), logo_frame_words(LOGO_FRAMES - 1));
}

TEST(Logo, EndsWithTheLastListInDisplayListMemory) {
    testing::FakeChip chip;
    chip.request_swap();  // a list the program swapped before: the logo waits for it
    LogoRoutine routine;
    EXPECT_EQ(routine.step(chip), RoutineStep::Waiting);
    EXPECT_FALSE(routine.status().frame());
    chip.display_frame({});
    RoutineStep s = RoutineStep::Waiting;
    uint32_t frames = 0;
    for (; frames < 1000; ++frames) {
        s = routine.step(chip);
        if (s == RoutineStep::Finished)
            break;
        // Shown once the display has taken its list's swap and finished the frame.
        routine.status().list_taken();
        routine.status().list_displayed();
        EXPECT_EQ(routine.status().frame(), std::optional<uint32_t>(chip.swaps - 1));
        chip.display_frame({});
    }
    ASSERT_EQ(s, RoutineStep::Finished);
    EXPECT_EQ(chip.swaps, LOGO_FRAMES + 1);
    EXPECT_FALSE(chip.swap_incomplete());
    EXPECT_FALSE(routine.status().frame());
    std::vector<uint32_t> last = logo_frame_words(LOGO_FRAMES - 1);
    EXPECT_EQ(chip.list_fill(), last.size() * 4);
    EXPECT_EQ(chip.words_until_end(chip.list, 0), last);
    EXPECT_EQ(chip.words_until_end(chip.shown, 0), last);
    // Played again, it starts from its first frame.
    EXPECT_EQ(routine.step(chip), RoutineStep::Waiting);
    EXPECT_FALSE(routine.status().frame()) << "not shown before its list is displayed";
    routine.status().list_taken();
    routine.status().list_displayed();
    EXPECT_EQ(routine.status().frame(), std::optional<uint32_t>(0));
}

}  // namespace
}  // namespace novixemu
