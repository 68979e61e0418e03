// The whole program against the real emulator library, run headless as a separate process.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using test_support::ProcessResult;

ProcessResult run_gauges(const std::vector<std::string>& settings) {
    return test_support::run_child(GAUGES_PATH, settings);
}

bool file_has_line_containing(const std::string& path, const std::string& text) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(ProgramRun, AutopilotTapsThroughToTheGaugesAndTheRunEndsWithStatusZero) {
    // Named for this process: the suites of other builds may run this test at the same time.
    const std::string trace = testing::TempDir() + "program_run_trace-" +
                              std::to_string(test_support::process_id()) + ".txt";
    ProcessResult run = run_gauges({"NOVIXEMU_FRONTEND=headless", "NOVIXEMU_TOUCH=auto",
                                    "NOVIXEMU_FRAMES=5000", "NOVIXEMU_TRACE=" + trace});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(" 0 faults"), std::string::npos) << run.output;
    // Only the gauges screen binds font 13: the play button was pressed and released.
    EXPECT_TRUE(file_has_line_containing(trace, "CC_BIND_FONT font=13"));
    std::remove(trace.c_str());
}

TEST(ProgramRun, RunEndedByTheLibraryWhileTheAppWaitsForATouchStillEndsWithStatusZero) {
    // Nothing touches: calibration waits for good, and the frame limit ends the run.
    ProcessResult run =
        run_gauges({"NOVIXEMU_FRONTEND=headless", "NOVIXEMU_TOUCH=none", "NOVIXEMU_FRAMES=200"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("frame limit"), std::string::npos) << run.output;
}

}  // namespace
