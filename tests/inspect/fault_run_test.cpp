// A whole run of a program with a bad command: the run captures the frame on the panel when the
// coprocessor faults, says where, and the capture holds the fault with the FIFO around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "recorded_chip.h"
#include "support/quiet_run.h"

namespace {

using namespace novixemu;
using namespace novixemu::inspect;
using emulator_test::BusPort;
using emulator_test::FifoWriter;
using inspect_test::CMD;

// Shows a dark red panel for a few frames, then sends a CC_FILL past the end of general memory.
void faulting_program() {
    BusPort bus = BusPort::exported();
    emulator_test::boot_and_start_display(bus);
    FifoWriter fifo{bus, uint16_t(bus.read(REG_FIFO_WRITE, 2))};
    for (int frame = 0; frame < 5; ++frame) {
        fifo.put({CMD(CC_LIST_START), dl_word(DL_CLEAR_RGB, 0x400000), dl_word(DL_CLEAR_BUFFERS, 7),
                  DL_WORD_LIST_END, CMD(CC_LIST_SWAP)});
        fifo.publish();
        if (!fifo.wait_idle())
            return;
    }
    fifo.put({CMD(CC_LIST_START), dl_word(DL_RGB, 0xFFFFFF), CMD(CC_FILL), 0x3FFF0, 0xAA, 0x100});
    fifo.publish();
    while (bus.read(REG_FIFO_READ, 2) != FIFO_READ_FAULT && bus.read(REG_CHIP_ID, 1) == 0x7C) {
    }
}

TEST(FaultCapture, ARunCapturesThePanelWhenTheCoprocessorFaultsAndSaysWhere) {
    const std::string dir = emulator_test::temp_path("fault-capture");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EmulatorParams p = emulator_test::headless_params();
    p.capture_dir = dir.c_str();
    p.frame_limit = 300;
    p.entry_callback = faulting_program;
    testing::internal::CaptureStderr();
    const int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << err;
    std::string path;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().filename().string().starts_with("fault-"))
            path = e.path().string();
    }
    ASSERT_FALSE(path.empty()) << err;
    EXPECT_NE(err.find("coprocessor fault: CC_FILL at FIFO offset"), std::string::npos) << err;
    EXPECT_NE(err.find("the frame on the panel is captured in " + path), std::string::npos) << err;
    EXPECT_NE(err.find("the frame on the panel after the fault: " + path), std::string::npos)
        << err;

    Inspector in;
    std::string error;
    ASSERT_TRUE(Inspector::open(path, in, error)) << error;
    ASSERT_TRUE(in.capture().fault.has_value());
    EXPECT_EQ(in.capture().fault->command, "CC_FILL");
    EXPECT_NE(in.capture().fault->reason.find("outside writable memory"), std::string::npos);
    EXPECT_EQ(in.panel().at(240, 136), 0x400000u);
    bool faulting_fill = false;
    for (const FifoEntry& e : in.fault_fifo())
        faulting_fill =
            faulting_fill || (e.faulting && e.text.starts_with("CC_FILL address=0x03FFF0"));
    EXPECT_TRUE(faulting_fill);
    std::filesystem::remove_all(dir);
}

}  // namespace
