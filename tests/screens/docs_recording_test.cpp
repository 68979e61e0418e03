// docs/autopilot.gif, the README's recording of an autopilot run, against the reviewed pictures
// of the screens. The run's in-between frames depend on the machine's pace, so the check is on
// the screens that every run shows alike and that a GIF's colour tables hold exactly: the black
// screen after start-up and each calibration target while it is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gif_decoder.h"

namespace {

TEST(DocsRecording, TheAutopilotRecordingShowsTheReviewedScreens) {
    const emulator_test::DecodedGif gif = emulator_test::decode_gif(DOCS_DIR "/autopilot.gif");
    ASSERT_TRUE(gif.error.empty()) << gif.error;
    EXPECT_EQ(gif.width, 480);
    EXPECT_EQ(gif.height, 272);
    EXPECT_TRUE(gif.loops);
    for (const char* screen : {"black_after_start_up", "calibration_target_1_held",
                               "calibration_target_2_held", "calibration_target_3_held"}) {
        const std::vector<uint32_t> reviewed =
            emulator_test::read_png(std::string(SCREEN_REFERENCE_DIR) + "/" + screen + ".png");
        ASSERT_FALSE(reviewed.empty()) << screen;
        const bool shown = std::any_of(gif.pictures.begin(), gif.pictures.end(),
                                       [&](const auto& p) { return p.rgb == reviewed; });
        EXPECT_TRUE(shown) << screen << ": no picture of docs/autopilot.gif is this screen; "
                           << "remake it with tools/docs/make_pictures.sh";
    }
}

}  // namespace
