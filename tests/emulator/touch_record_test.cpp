// Touch recording: the touches each frame sampled, written as a touch script that plays the
// session again, frame for frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bus_helpers.h"
#include "dot_program.h"
#include "frontends/touch_recorder.h"
#include "frontends/touch_script.h"
#include "gif_decoder.h"

namespace novixemu {
namespace {

namespace fs = std::filesystem;

// Frames count from 1 while the vector counts from 0, so sampled[2] is frame 3. Frame 4 repeats
// frame 3's touch and gets no line, frame 5 differs by one pixel and becomes a move, and frame 6
// has no touch and becomes a release.
TEST(TouchRecorder, EachChangeIsOneLineInTheFrameThatSampledItAndTheScriptPlaysThemBack) {
    const std::vector<ScreenTouch> sampled = {
        {}, {}, {10, 20, true}, {10, 20, true}, {11, 20, true}, {}, {}, {479, 271, true}, {}, {},
    };
    TouchRecorder recorder;
    for (size_t i = 0; i < sampled.size(); ++i)
        recorder.frame_sampled(i + 1, sampled[i]);
    const std::string dir = ::testing::TempDir() + "novixemu_touch_record";
    fs::create_directories(dir);
    const std::string path = dir + "/session.txt";
    std::string error;
    // The frame count is passed separately because the last frames may bring no change: the final
    // release is in frame 9, but the script must run to "10 end".
    ASSERT_TRUE(recorder.write(path, sampled.size(), error)) << error;
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_EQ(text.str(),
              "# touches of a window session: frame, action\n"
              "3 press 10 20\n5 move 11 20\n6 release\n8 press 479 271\n9 release\n10 end\n");
    // A successful write leaves no partial file beside the finished one.
    EXPECT_FALSE(fs::exists(path + ".partial"));

    // Played, the script gives every frame the touch it sampled, and ends after the last.
    TouchScriptParse parsed = load_touch_script(path);
    ASSERT_TRUE(parsed.script) << parsed.error;
    TouchScriptPlayer player(*parsed.script);
    for (size_t i = 0; i < sampled.size(); ++i) {
        TouchStep step = player.step(i + 1, nullptr);
        EXPECT_EQ(step.touch.pressed, sampled[i].pressed) << "frame " << i + 1;
        // Coordinates are compared only while pressed; without a touch, the position carries no
        // meaning here.
        if (sampled[i].pressed) {
            EXPECT_EQ(step.touch.x, sampled[i].x) << "frame " << i + 1;
            EXPECT_EQ(step.touch.y, sampled[i].y) << "frame " << i + 1;
        }
        EXPECT_FALSE(step.end) << "frame " << i + 1;
    }
    // "10 end" makes frame 10 the last one played, so the end is reported at step 11 and not
    // earlier.
    EXPECT_TRUE(player.step(sampled.size() + 1, nullptr).end);

    // Missing parent folders are not created: the write fails and the error names the path.
    EXPECT_FALSE(recorder.write(dir + "/no/such/folder.txt", 10, error));
    EXPECT_NE(error.find("no/such/folder.txt"), std::string::npos);
    fs::remove_all(dir);
}

// What one run leaves behind for comparison. The status stays -1 until the run has returned its
// own, and `positions` holds one entry for each slot of the dot program's log, with 0 for unseen
// frames.
struct Session {
    std::vector<uint32_t> positions;  // REG_TOUCH_POSITION per frame, as the program read it
    std::string frames_dir;
    int status = -1;
};

// A headless run of the dot program with a touch script, capturing every frame.
Session play(const std::string& script, const std::string& frames_dir,
             const std::string& record_to) {
    // The log is shared by all runs in the process, so it is cleared before each one.
    emulator_test::reset_dot_program();
    EmulatorParams p = emulator_test::headless_params();
    p.entry_callback = emulator_test::dot_program;
    p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
    p.touch_script_path = script.c_str();
    p.capture_dir = frames_dir.c_str();
    p.capture_selection = NOVIXEMU_CAPTURE_ALL;
    p.touch_record_path = record_to.empty() ? nullptr : record_to.c_str();
    Session s;
    s.status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    // The program may still be running when NOVIXEMU_run returns; waiting for it here keeps the
    // readings from changing while they are copied.
    emulator_test::stop_dot_program();
    for (const auto& v : emulator_test::dot_program_log().position)
        s.positions.push_back(v.load());
    s.frames_dir = frames_dir;
    return s;
}

TEST(TouchRecorder, ARecordedRunReplaysToTheSameFramesAndReadings) {
    const std::string dir = ::testing::TempDir() + "novixemu_touch_replay";
    // Pictures left by an interrupted earlier run would upset the count of 60 at the end.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/first.txt") << "3 press 100 100\n10 move 120 110\n11 move 300 200\n"
                                         "30 release\n31 press 5 5\n32 release\n60 end\n";
    // The first run plays the handwritten script and records it; the second plays only that
    // recording, so any touch lost or shifted by a frame shows up as a difference.
    Session first = play(dir + "/first.txt", dir + "/first", dir + "/recorded.txt");
    ASSERT_EQ(first.status, 0);
    Session again = play(dir + "/recorded.txt", dir + "/again", "");
    ASSERT_EQ(again.status, 0);
    // Thirty is half of the 60 frames, which leaves room for frames a slow host kept the program
    // from seeing.
    EXPECT_TRUE(emulator_test::same_readings_where_both_saw(first.positions, again.positions, 30));
    size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(first.frames_dir)) {
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(fs::exists(again.frames_dir + "/" + name)) << name;
        EXPECT_EQ(emulator_test::read_png(entry.path().string()),
                  emulator_test::read_png(again.frames_dir + "/" + name))
            << name;
        ++compared;
    }
    // The script ends at frame 60 and every frame is captured. Without this count, an empty folder
    // would pass, since the loop would compare nothing.
    EXPECT_EQ(compared, 60u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace novixemu
