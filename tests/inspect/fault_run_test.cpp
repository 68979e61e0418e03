// A whole run of a program with a bad command: the run captures the frame that was on the panel
// when the coprocessor faulted, says where, and the capture holds the fault with the FIFO around
// it decoded.
#include <gtest/gtest.h>

#include <cstdio>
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

constexpr uint32_t SHOWN = 0x400000;  // the panel while the program runs well
constexpr uint32_t NEXT = 0x000040;   // the list swapped in just before the bad command

// Shows a dark red panel for a few frames; then, early in a frame period, swaps in a dark blue
// list and at once sends a CC_FILL past the end of general memory. The display takes that swap
// only at its next frame, so the frame on the panel as the fill faults is red, and every frame
// drawn after the fault is blue.
void faulting_program() {
    BusPort bus = BusPort::exported();
    emulator_test::boot_and_start_display(bus);
    FifoWriter fifo{bus, uint16_t(bus.read(REG_FIFO_WRITE, 2))};
    for (int frame = 0; frame < 5; ++frame) {
        fifo.put({CMD(CC_LIST_START), dl_word(DL_CLEAR_RGB, SHOWN), dl_word(DL_CLEAR_BUFFERS, 7),
                  DL_WORD_LIST_END, CMD(CC_LIST_SWAP)});
        fifo.publish();
        if (!fifo.wait_idle())
            return;
    }
    const uint32_t count = bus.read(REG_FRAME_COUNT, 4);
    while (bus.read(REG_FRAME_COUNT, 4) == count) {
    }
    fifo.put({CMD(CC_LIST_START), dl_word(DL_CLEAR_RGB, NEXT), dl_word(DL_CLEAR_BUFFERS, 7),
              DL_WORD_LIST_END, CMD(CC_LIST_SWAP), CMD(CC_FILL), 0x3FFF0, 0xAA, 0x100});
    fifo.publish();
    while (bus.read(REG_FIFO_READ, 2) != FIFO_READ_FAULT && bus.read(REG_CHIP_ID, 1) == 0x7C) {
    }
}

TEST(FaultCapture, ARunCapturesTheFrameOnThePanelWhenTheCoprocessorFaultsAndSaysWhere) {
    const std::string dir = emulator_test::temp_path("fault-capture");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EmulatorParams p = emulator_test::headless_params();
    p.capture_dir = dir.c_str();
    p.frame_limit = 300;
    p.entry_callback = faulting_program;
    // Frames at their times, so that the swap requested with the bad command waits for its frame.
    p.speed = NOVIXEMU_SPEED_REALTIME;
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
    EXPECT_NE(err.find("the frame on the panel at the fault: " + path), std::string::npos) << err;

    Inspector in;
    std::string error;
    ASSERT_TRUE(Inspector::open(path, in, error)) << error;
    ASSERT_TRUE(in.capture().fault.has_value());
    EXPECT_EQ(in.capture().fault->command, "CC_FILL");
    EXPECT_NE(in.capture().fault->reason.find("outside writable memory"), std::string::npos);
    // The frame on the panel as the fill ran, named by its number, not the blue one after it.
    const FrameRecord& frame = in.capture().frame;
    EXPECT_EQ(frame.frame, in.capture().fault->frame);
    char name[32];
    std::snprintf(name, sizeof name, "fault-%06llu.vcap",
                  static_cast<unsigned long long>(frame.frame));
    EXPECT_EQ(std::filesystem::path(path).filename().string(), name);
    EXPECT_EQ(in.panel().at(240, 136), SHOWN);
    ASSERT_FALSE(frame.list.empty());
    EXPECT_EQ(frame.list[0], dl_word(DL_CLEAR_RGB, SHOWN));
    // The bytes around the fault, decoded from a command boundary: the swap that was waiting
    // for its frame, then the fill that faulted.
    std::string fifo;
    for (const FifoEntry& e : in.fault_fifo())
        fifo += (e.faulting ? "> " : "  ") + e.text + "\n";
    EXPECT_NE(fifo.find("  CC_LIST_SWAP\n> CC_FILL address=0x03FFF0"), std::string::npos) << fifo;
    std::filesystem::remove_all(dir);
}

}  // namespace
