// The demo built for the other targets (32-bit Linux, 32- and 64-bit Windows under Wine) against
// this native build, as whole processes: the same stage pictures, the same refusal of a bad
// setting, and the Windows window front end under a virtual X display. A target that has not
// been built is skipped (./setup.sh test builds them all first).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "targets.h"

namespace {

namespace fs = std::filesystem;
using namespace cross_target;
using test_support::ProcessResult;

ProcessResult run_program(const Target& target, const std::string& program,
                          const std::vector<std::string>& settings) {
    if (target.under_wine)
        return test_support::run_child(WINE_RUN, settings, {program});
    return test_support::run_child(program, settings);
}

ProcessResult run_demo(const Target& target, const std::vector<std::string>& settings) {
    return run_program(target, target.gauges, settings);
}

// The stage pictures of one headless autopilot run, by stage name ("title", "gauges-x130", ...):
// frame numbers count real-time pauses and may differ by a frame or two between systems.
std::map<std::string, fs::path> demo_stages(const Target& target, std::string& output) {
    const fs::path folder =
        fs::path(testing::TempDir()) / ("cross_target_stages_" + std::string(target.name) + "-" +
                                        std::to_string(test_support::process_id()));
    fs::remove_all(folder);
    ProcessResult run = run_demo(target, {"NOVIXEMU_FRONTEND=headless", "NOVIXEMU_TOUCH=auto",
                                          "NOVIXEMU_CAPTURE=" + folder_for(target, folder),
                                          "NOVIXEMU_CAPTURE_FRAMES=stages"});
    output = run.output + "exit status " + std::to_string(run.status);
    std::map<std::string, fs::path> stages;
    if (run.status != 0 || !fs::is_directory(folder))
        return stages;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();  // frame-NNNNNN-<stage>.png
        if (name.size() > 17 && name.starts_with("frame-"))
            stages[name.substr(13, name.size() - 17)] = entry.path();
    }
    return stages;
}

class CrossTarget : public testing::TestWithParam<Target> {};

// Every target renders the same pixels: the same stages, the same bytes in every PNG (the Windows
// program draws its Random gauge with the same generator as glibc's rand()).
TEST_P(CrossTarget, TheDemoWritesTheSameTwelveStagePicturesAsTheNativeBuild) {
    const Target& target = GetParam();
    if (!built(target))
        GTEST_SKIP() << target.name << " is not built: " << target.gauges;
    std::string native_output, target_output;
    const auto native = demo_stages(NATIVE, native_output);
    const auto other = demo_stages(target, target_output);
    ASSERT_EQ(native.size(), 12u) << native_output;
    ASSERT_EQ(other.size(), 12u) << target_output;
    for (const auto& [stage, native_file] : native) {
        SCOPED_TRACE(std::string(target.name) + ", stage " + stage);
        auto found = other.find(stage);
        ASSERT_NE(found, other.end()) << "no picture of this stage";
        EXPECT_TRUE(file_bytes(native_file) == file_bytes(found->second))
            << native_file << " and " << found->second << " differ";
    }
}

TEST_P(CrossTarget, ABadSettingGivesTheSameLineAndStatusTwo) {
    const Target& target = GetParam();
    if (!built(target))
        GTEST_SKIP() << target.name << " is not built: " << target.gauges;
    const std::vector<std::string> settings{"NOVIXEMU_FRONTEND=headless", "NOVIXEMU_SCALE=12"};
    ProcessResult native = run_demo(NATIVE, settings);
    ProcessResult other = run_demo(target, settings);
    EXPECT_EQ(native.status, 2);
    EXPECT_EQ(other.status, 2);
    // Windows ends a console line with CR LF.
    std::string line = other.output;
    for (size_t at; (at = line.find("\r\n")) != std::string::npos;)
        line.erase(at, 1);
    EXPECT_EQ(line, native.output);
}

// A frame capture is the same file on every target: the hello example's one list (a line, a
// disc, a line of text) on frame 30, with the font cells it reads, the registers and the commands
// that built it, written byte for byte as the native build writes it.
TEST_P(CrossTarget, TheHelloExampleWritesTheSameFrameCaptureAsTheNativeBuild) {
    const Target& target = GetParam();
    if (!built(target) || !fs::exists(target.hello))
        GTEST_SKIP() << target.name << " is not built: " << target.hello;
    auto capture_of = [](const Target& t, std::string& output) {
        const fs::path folder =
            fs::path(testing::TempDir()) / ("cross_target_capture_" + std::string(t.name));
        fs::remove_all(folder);
        ProcessResult run =
            run_program(t, t.hello,
                        {"NOVIXEMU_FRONTEND=headless", "NOVIXEMU_TOUCH=none", "NOVIXEMU_FRAMES=40",
                         "NOVIXEMU_CAPTURE=" + folder_for(t, folder), "NOVIXEMU_CAPTURE_FRAMES=30",
                         "NOVIXEMU_INSPECT_CAPTURE=1"});
        output = run.output + "exit status " + std::to_string(run.status);
        std::string bytes = file_bytes(folder / "frame-000030.vcap");
        fs::remove_all(folder);
        return bytes;
    };
    std::string native_output, target_output;
    const std::string native = capture_of(NATIVE, native_output);
    const std::string other = capture_of(target, target_output);
    ASSERT_GT(native.size(), 16u) << native_output;
    ASSERT_GT(other.size(), 16u) << target_output;
    EXPECT_TRUE(native == other) << target.name << "'s capture differs from the native one ("
                                 << other.size() << " and " << native.size() << " bytes)";
}

std::string target_test_name(const testing::TestParamInfo<Target>& target) {
    std::string name = target.param.name;
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Targets, CrossTarget, testing::ValuesIn(OTHER_TARGETS), target_test_name);

// The Windows build's window (SDL2 for Windows) on a virtual X display through Wine: it opens,
// shows the panel frame by frame and ends at its frame limit with status 0.
TEST(CrossTargetWindow, TheWindowsWindowOpensShowsThePanelAndEndsAtItsFrameLimit) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    for (const Target& target : OTHER_TARGETS) {
        // A build for the headless suites alone has no window module.
        const fs::path module = fs::path(target.gauges).parent_path() / "novixemu-window.dll";
        if (!target.under_wine || !built(target) || !fs::exists(module))
            continue;
        SCOPED_TRACE(target.name);
        const fs::path folder =
            fs::path(testing::TempDir()) / ("cross_target_window_" + std::string(target.name) +
                                            "-" + std::to_string(test_support::process_id()));
        fs::remove_all(folder);
        ProcessResult run = run_demo(
            target,
            {"NOVIXEMU_FRONTEND=window", "NOVIXEMU_FRAMES=240", "NOVIXEMU_TOUCH=auto",
             "NOVIXEMU_CAPTURE=" + folder_for(target, folder), "NOVIXEMU_CAPTURE_FRAMES=240"});
        EXPECT_EQ(run.status, 0) << run.output;
        // The frame the window showed last, written as the window displayed it.
        bool written = fs::exists(folder / "frame-000240.png");
        EXPECT_TRUE(written) << run.output;
        if (written) {
            EXPECT_GT(read_png(folder / "frame-000240.png").width, 0u);
        }
    }
}

}  // namespace
