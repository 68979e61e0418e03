// Touch recording: the touches each frame sampled, written as a touch script timed by the
// program's swaps that plays the session again, on the same lists.
#include <gtest/gtest.h>
#include "child_process.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "bus_helpers.h"
#include "dot_program.h"
#include "gif_decoder.h"
#include "session/touch/touch_recorder.h"
#include "session/touch/touch_script.h"
#include "swap_frames.h"

namespace novixemu {
namespace {

namespace fs = std::filesystem;

// Plays `script` against a program's frames (swap_frames.h): the touch made while each position
// was on screen.
std::map<std::pair<uint64_t, uint64_t>, std::string> replay_by_position(const std::string& script,
                                                                        const std::string& frames,
                                                                        bool& ended) {
    TouchScriptParse parsed = parse_touch_script(script);
    EXPECT_TRUE(parsed.script) << parsed.error;
    TouchScriptPlayer player(*parsed.script);
    const std::vector<SwapPosition> positions = emulator_test::swap_positions(frames);
    std::map<std::pair<uint64_t, uint64_t>, std::string> touches;
    ended = false;
    for (uint64_t f = 1; f <= frames.size() + 1 && !ended; ++f) {
        ShownFrame shown;
        shown.number = f - 1;
        shown.position = positions[f - 1];
        const TouchStep step = player.step(f, f == 1 ? nullptr : &shown);
        ended = step.end;
        if (!ended) {
            touches[{shown.position.swap, shown.position.frames_since}] =
                step.touch.pressed
                    ? std::to_string(step.touch.x) + "," + std::to_string(step.touch.y)
                    : "up";
        }
    }
    return touches;
}

TEST(TouchRecorder, EachChangeIsOneLineAfterTheSwapOnScreenAndReplaysOnTheSameLists) {
    // A session: swap 1, a pause of the program, then a list a frame but for frame 7, which
    // shows swap 4 again. Each frame's sampled touch was made while the frame before was shown.
    const std::string session = "S..SSS.SSS";
    const std::vector<ScreenTouch> sampled = {
        {}, {}, {10, 20, true}, {10, 20, true}, {11, 20, true}, {}, {}, {479, 271, true}, {}, {},
    };
    const std::vector<SwapPosition> positions = emulator_test::swap_positions(session);
    TouchRecorder recorder("a window session");
    for (size_t i = 0; i < sampled.size(); ++i)
        recorder.frame_sampled(i + 1, positions[i + 1], sampled[i]);
    const std::string dir = ::testing::TempDir() + "novixemu_touch_record_" +
                            std::to_string(test_support::process_id());
    fs::create_directories(dir);
    const std::string path = dir + "/session.txt";
    std::string error;
    ASSERT_TRUE(recorder.write(path, error)) << error;
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    const std::string lines = text.str().substr(text.str().find("\nafter") + 1);
    EXPECT_EQ(lines,
              "after swap 1 +2 press 10 20          # frame 3\n"
              "after swap 2 +1 move 11 20           # frame 5\n"
              "after swap 3 +1 release              # frame 6\n"
              "after swap 4 +2 press 479 271        # frame 8\n"
              "after swap 5 +1 release              # frame 9\n"
              "after swap 7 +0 end                  # frame 10\n");
    EXPECT_EQ(text.str().rfind("# touches of a window session, timed by the program's swaps\n", 0),
              0u)
        << text.str();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "only the script is left in its folder";

    // Replayed where the pause lasts 5 frames, or none, the panel is given the same touch
    // while each list is on screen, and the run ends on swap 7 as the session did.
    bool session_ended = false;
    auto as_recorded = replay_by_position(text.str(), session, session_ended);
    EXPECT_TRUE(session_ended);
    for (const std::string& pause : {std::string("....."), std::string()}) {
        bool ended = false;
        auto replayed = replay_by_position(text.str(), "S" + pause + "SSS.SSS", ended);
        EXPECT_TRUE(ended) << pause;
        for (const auto& [position, touch] : as_recorded) {
            if (position.first > 1) {
                EXPECT_EQ(replayed[position], touch)
                    << "swap " << position.first << " +" << position.second;
            }
        }
    }
    // With the recorded pause, every frame is given the touch it sampled.
    for (size_t i = 1; i < sampled.size(); ++i) {
        const SwapPosition& before = positions[i];  // frame i, on screen for frame i + 1's touch
        const std::string want =
            sampled[i].pressed ? std::to_string(sampled[i].x) + "," + std::to_string(sampled[i].y)
                               : "up";
        EXPECT_EQ((as_recorded[{before.swap, before.frames_since}]), want) << "frame " << i + 1;
    }

    // A file where its folder should be.
    EXPECT_FALSE(recorder.write(path + "/session.txt", error));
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
    EXPECT_EQ(recorded.str().rfind("# touches of a headless run, replaying " + dir +
                                       "/first.txt, timed by the program's swaps\n",
                                   0),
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
