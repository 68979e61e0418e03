// Windows: gauges.exe runs with the novixemu.dll beside it, so another build of the library
// dropped into its folder is the one that runs (the counterpart of LD_LIBRARY_PATH on Linux).
#include <gtest/gtest.h>

#include "child_process.h"

TEST(LibrarySwap, TheProgramRunsWithTheLibraryBesideIt) {
    test_support::ProcessResult run = test_support::run_child(STAND_IN_GAUGES_PATH, {});
    EXPECT_EQ(run.status, 42) << run.output;
    EXPECT_NE(run.output.find("the stand-in novixemu.dll runs"), std::string::npos) << run.output;
}
