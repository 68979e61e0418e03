// Touch recording: the touches each frame sampled, written as a touch script that plays the
// session again, frame for frame.
#include <gtest/gtest.h>
#include "child_process.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bus_helpers.h"
#include "dot_program.h"
#include "gif_decoder.h"
#include "session/touch/touch_recorder.h"
#include "session/touch/touch_script.h"

namespace novixemu {
namespace {

namespace fs = std::filesystem;

TEST(TouchRecorder, EachChangeIsOneLineInTheFrameThatSampledItAndTheScriptPlaysThemBack) {
    const std::vector<ScreenTouch> sampled = {
        {}, {}, {10, 20, true}, {10, 20, true}, {11, 20, true}, {}, {}, {479, 271, true}, {}, {},
    };
    TouchRecorder recorder("a window session");
    for (size_t i = 0; i < sampled.size(); ++i)
        recorder.frame_sampled(i + 1, sampled[i]);
    const std::string dir = ::testing::TempDir() + "novixemu_touch_record_" +
                            std::to_string(test_support::process_id());
    fs::create_directories(dir);
    const std::string path = dir + "/session.txt";
    std::string error;
    ASSERT_TRUE(recorder.write(path, sampled.size(), error)) << error;
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_EQ(text.str(),
              "# touches of a window session: frame, action\n"
              "3 press 10 20\n5 move 11 20\n6 release\n8 press 479 271\n9 release\n10 end\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "only the script is left in its folder";

    // Played, the script gives every frame the touch it sampled, and ends after the last.
    TouchScriptParse parsed = load_touch_script(path);
    ASSERT_TRUE(parsed.script) << parsed.error;
    TouchScriptPlayer player(*parsed.script);
    for (size_t i = 0; i < sampled.size(); ++i) {
        TouchStep step = player.step(i + 1, nullptr);
        EXPECT_EQ(step.touch.pressed, sampled[i].pressed) << "frame " << i + 1;
        if (sampled[i].pressed) {
            EXPECT_EQ(step.touch.x, sampled[i].x) << "frame " << i + 1;
            EXPECT_EQ(step.touch.y, sampled[i].y) << "frame " << i + 1;
        }
        EXPECT_FALSE(step.end) << "frame " << i + 1;
    }
    EXPECT_TRUE(player.step(sampled.size() + 1, nullptr).end);

    // A file where its folder should be.
    EXPECT_FALSE(recorder.write(path + "/session.txt", 10, error));
    EXPECT_EQ(error.rfind("cannot write the touch recording " + path + "/session.txt: ", 0), 0u)
        << error;
    fs::remove_all(dir);
}

TEST(TouchRecorder, ARecordedRunReplaysToTheSameFramesAndReadings) {
    const std::string dir = ::testing::TempDir() + "novixemu_touch_replay_" +
                            std::to_string(test_support::process_id());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/first.txt") << "3 press 100 100\n10 move 120 110\n11 move 300 200\n"
                                         "30 release\n31 press 5 5\n32 release\n60 end\n";
    ASSERT_EQ(
        emulator_test::play_dot_script(dir + "/first.txt", dir + "/first", dir + "/recorded.txt"),
        0);
    // Headed for what it is: a headless run and the script it replayed.
    std::stringstream recorded;
    recorded << std::ifstream(dir + "/recorded.txt").rdbuf();
    EXPECT_EQ(
        recorded.str().rfind(
            "# touches of a headless run, replaying " + dir + "/first.txt: frame, action\n", 0),
        0u)
        << recorded.str();
    // Frames after the last may or may not be drawn before the chip stops: compare the session.
    const std::vector<uint32_t> first = emulator_test::dot_readings(60);
    ASSERT_EQ(emulator_test::play_dot_script(dir + "/recorded.txt", dir + "/again"), 0);
    uint32_t compared = 0;
    EXPECT_EQ(emulator_test::compare_dot_sessions(
                  first, dir + "/first", emulator_test::dot_readings(60), dir + "/again", compared),
              "");
    EXPECT_GE(compared, 10u);  // the pictures built from the same reading in both runs
    fs::remove_all(dir);
}

}  // namespace
}  // namespace novixemu
