// Every screen of the demo as a person sees it: the program runs on libnovixemu.so, headless, a
// touch script (screen_tour.txt) or the autopilot touches it, the emulator captures chosen
// frames, and each is compared exactly with a reviewed picture in ref_imgs/.
//
// Each picture is taken where its screen stands still: while a calibration target is held (the
// dot stops pulsing), on the logo's finished last frames, on the title screen before and while
// its button is held, and on the gauges 20 frames after the touch reached each position, with
// the random gauge at rest. So the pictures do not depend on how fast the machine runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "reference_picture.h"
#include "tour_pictures.h"

namespace {

using Picture = screen_tour::TourPicture;

std::vector<Picture> tour_pictures() {
    return screen_tour::tour_pictures(SCREEN_TOUR_PICTURES);
}

// A folder of this process's own: several checkouts may run the tests at once.
std::string scratch_dir(const char* run) {
    return ::testing::TempDir() + "screen_pictures_" + run + "_" +
           std::to_string(test_support::process_id());
}

// Runs the demo headless with `settings` (NOVIXEMU_* assignments) and captures into `dir`;
// returns the exit status, with the run's messages in `log`. A hang is the test's time-out.
int run_demo(const std::string& dir, std::vector<std::string> settings, std::string& log) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    settings.insert(settings.begin(),
                    {"NOVIXEMU_FRONTEND=headless", "NOVIXEMU_STATS=0", "NOVIXEMU_CAPTURE=" + dir});
    const test_support::ProcessResult result = test_support::run_child(SCREEN_PROGRAM, settings);
    log = result.output;
    return result.status;
}

testing::AssertionResult capture_matches(const std::string& path, const std::string& reference) {
    std::vector<uint8_t> actual;
    std::string error;
    if (!reference_picture::read_png(path, actual, error))
        return testing::AssertionFailure() << reference << ": " << error;
    const reference_picture::Comparison result =
        reference_picture::compare(actual, SCREEN_REFERENCE_DIR, reference);
    if (result.matches)
        return testing::AssertionSuccess() << result.message;
    return testing::AssertionFailure() << result.message;
}

TEST(ScreenPictures, TheTourShowsEveryScreenAsReviewed) {
    const std::string dir = scratch_dir("tour");
    const std::vector<Picture> pictures = tour_pictures();
    ASSERT_FALSE(pictures.empty()) << SCREEN_TOUR_PICTURES << " lists no pictures";
    std::string frames;
    for (const Picture& p : pictures)
        frames += (frames.empty() ? "" : ",") + std::to_string(p.frame);
    std::string log;
    ASSERT_EQ(
        run_demo(dir, {"NOVIXEMU_TOUCH=" SCREEN_TOUR, "NOVIXEMU_CAPTURE_FRAMES=" + frames}, log), 0)
        << log;
    for (const Picture& p : pictures) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", p.frame);
        EXPECT_TRUE(capture_matches(dir + name, p.reference)) << "frame " << p.frame;
    }
    std::filesystem::remove_all(dir);
}

// The logo runs by itself, so its picture comes from the autopilot, which names the frame that
// shows the finished logo.
TEST(ScreenPictures, TheLogoEndsAsReviewed) {
    const std::string dir = scratch_dir("autopilot");
    std::string log;
    ASSERT_EQ(run_demo(dir, {"NOVIXEMU_TOUCH=auto", "NOVIXEMU_CAPTURE_FRAMES=stages"}, log), 0)
        << log;
    std::string logo;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("-logo.png"))
            logo = entry.path().string();
    }
    ASSERT_FALSE(logo.empty()) << "no logo stage captured";
    EXPECT_TRUE(capture_matches(logo, "logo_finished"));
    std::filesystem::remove_all(dir);
}

}  // namespace
