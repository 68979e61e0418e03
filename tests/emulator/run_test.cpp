// Whole runs through the library's four entry points: the test's code runs as the application
// thread and talks to the chip with chip select and bytes, as the program does.
#include <gtest/gtest.h>
#ifdef NOVIXEMU_EXIT_PROBE
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include "bus_helpers.h"
#include "core/registers.h"

namespace {

using namespace novixemu;
using emulator_test::BusPort;
using emulator_test::CMD;
using emulator_test::FifoWriter;
using emulator_test::headless_params;

std::function<void()>* app_body = nullptr;

void app_entry() {
    (*app_body)();
    // End the run the way a user does: SIGTERM. The library's handler turns it into a clean end.
    std::raise(SIGTERM);
}

int run_app(std::function<void()> body, EmulatorParams p = headless_params()) {
    app_body = &body;
    p.entry_callback = app_entry;
    return NOVIXEMU_run(NOVIXEMU_VERSION, &p);
}

void boot_and_start_display(BusPort& bus) {
    while (bus.read(REG_CHIP_ID, 1) != 0x7C) {
    }
    bus.write(REG_LINE_TOTAL, 548, 2);
    bus.write(REG_FRAME_TOTAL, 292, 2);
    bus.write(REG_LINE_VISIBLE, 480, 2);
    bus.write(REG_FRAME_VISIBLE, 272, 2);
    bus.write(REG_PCLK_DIV, 5, 1);
}

TEST(Run, TheProgramsStartAndAScreenLoopPacedBySwaps) {
    int status = run_app([] {
        BusPort bus = BusPort::exported();
        boot_and_start_display(bus);
        const uint8_t blank[] = {0, 0, 0, 2, 7, 0, 0, 0x26, 0, 0, 0, 0};
        bus.write_bytes(MEM_DISPLAY_LIST, blank);
        bus.write(REG_LIST_SWAP, 2, 1);
        FifoWriter fifo{bus, uint16_t(bus.read(REG_FIFO_WRITE, 2))};
        // Ten frames of a screen loop: each CC_LIST_START waits for the previous swap.
        for (int i = 0; i < 10; ++i) {
            fifo.put(
                {CMD(CC_LIST_START), 0x02000000u | uint32_t(i), 0x26000007, 0, CMD(CC_LIST_SWAP)});
            fifo.publish();
            ASSERT_TRUE(fifo.wait_idle());
            EXPECT_EQ(bus.read(REG_LIST_FILL, 2), 12u);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (bus.read(REG_LIST_SWAP, 1) != 0 && std::chrono::steady_clock::now() < deadline) {
        }
        EXPECT_EQ(bus.read(REG_LIST_SWAP, 1), 0u);
        EXPECT_GE(bus.read(REG_FRAME_COUNT, 4), 10u);
    });
    EXPECT_EQ(status, 0);
}

TEST(Run, AFaultedHeadlessRunEndsWithStatusOne) {
    testing::internal::CaptureStderr();
    int status = run_app([] {
        BusPort bus = BusPort::exported();
        FifoWriter fifo{bus};
        fifo.put({CMD(0x99)});
        fifo.publish();
        EXPECT_TRUE(fifo.wait_read(0xFFF));
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(
        err.find("novixemu: coprocessor fault: unknown command 0xFFFFFF99 at FIFO offset 0x000"),
        std::string::npos)
        << err;
}

TEST(Run, AFaultEndsAHeadlessRunWhileTheProgramStillWaits) {
    testing::internal::CaptureStderr();
    EmulatorParams p = headless_params();
    p.frame_limit = 600;  // a safety net only: the fault should end the run long before
    p.entry_callback = [] {
        BusPort bus = BusPort::exported();
        boot_and_start_display(bus);
        FifoWriter fifo{bus, uint16_t(bus.read(REG_FIFO_WRITE, 2))};
        fifo.put({CMD(0x99)});
        fifo.publish();
        while (bus.read(REG_FIFO_READ, 2) != 0xFFF) {
        }
        // Like a real program, wait for a drain that never comes. Once the run is over, every
        // read of this stale thread answers 0, which ends the wait.
        while (bus.read(REG_FIFO_READ, 2) == 0xFFF) {
        }
    };
    int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("headless run ended (coprocessor fault)"), std::string::npos) << err;
}

TEST(Run, TheFrameLimitEndsARunAndTheIdleCallbackRunsOncePerFrame) {
    static std::atomic<int> idle_calls{0};
    idle_calls = 0;
    EmulatorParams p = headless_params();
    p.frame_limit = 5;
    p.idle_callback = [] { ++idle_calls; };
    static std::atomic<bool> body_done{false};
    body_done = false;
    app_body = nullptr;
    static std::function<void()> body = [] {
        BusPort bus = BusPort::exported();
        boot_and_start_display(bus);
        body_done = true;
        // A program never returns: it keeps polling after the run has ended.
        for (;;)
            bus.read(REG_FIFO_READ, 2);
    };
    app_body = &body;
    p.entry_callback = [] { (*app_body)(); };
    EXPECT_EQ(NOVIXEMU_run(NOVIXEMU_VERSION, &p), 0);
    EXPECT_EQ(idle_calls.load(), 5);
    EXPECT_TRUE(body_done.load());
}

// Each run leaves its application thread polling the bus forever; later runs and the process's
// exit must not mind.
TEST(Run, ManyRunsInARowWithStaleThreadsStillPolling) {
    for (int run = 0; run < 12; ++run) {
        static std::atomic<bool> ready;
        ready = false;
        static std::function<void()> body = [] {
            BusPort bus = BusPort::exported();
            FifoWriter fifo{bus};
            fifo.put({CMD(CC_LIST_START), 0x04FFFFFF});
            fifo.publish();
            if (fifo.wait_idle())
                ready = true;
            for (;;) {
                bus.read(REG_FIFO_READ, 2);
                bus.write(MEM_COMMAND_FIFO, 0xFFFFFF99, 4);  // harmless once stale
            }
        };
        app_body = &body;
        EmulatorParams p = headless_params();
        p.entry_callback = [] { (*app_body)(); };
        std::thread stopper([] {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!ready && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::raise(SIGINT);
        });
        int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
        stopper.join();
        EXPECT_TRUE(ready) << "run " << run;
        EXPECT_EQ(status, 0) << "run " << run;
    }
}

#ifdef NOVIXEMU_EXIT_PROBE
// A separate process linked with libnovixemu.so: main returns NOVIXEMU_run's status while the
// application thread is still polling, and the process exits with it.
// With `interrupt`, waits until the probe says its program runs, then sends it SIGTERM.
int run_probe(const char* mode, bool interrupt = false) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(ready[1], 3);
        execl(NOVIXEMU_EXIT_PROBE, NOVIXEMU_EXIT_PROBE, mode, nullptr);
        _exit(127);
    }
    close(ready[1]);
    if (interrupt) {
        char c = 0;
        if (read(ready[0], &c, 1) == 1)
            kill(pid, SIGTERM);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Process, ExitsWithTheStatusMainReturns) {
    EXPECT_EQ(run_probe("frames"), 0);
    EXPECT_EQ(run_probe("fault"), 1);
    EXPECT_EQ(run_probe("forever", true), 0) << "SIGTERM ends the run cleanly";
}
#endif

}  // namespace
