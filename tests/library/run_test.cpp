// Whole runs through the library's four entry points: the test's code runs as the application
// thread and talks to the chip with chip select and bytes, as the program does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "bus_helpers.h"
#include "core/registers.h"
#include "environment.h"
#include "system_facts.h"

namespace {

using namespace novixemu;
using emulator_test::boot_and_start_display;
using emulator_test::BusPort;
using emulator_test::CMD;
using emulator_test::FifoWriter;
using emulator_test::headless_params;

std::function<void()>* app_body = nullptr;

void app_entry() {
    (*app_body)();
    // End the run the way a user does: SIGTERM. The library's handler turns it into a clean end
    // with the status a shell reports for it.
    std::raise(SIGTERM);
}

constexpr int ENDED_BY_SIGTERM = 128 + SIGTERM;  // 143
constexpr int ENDED_BY_SIGINT = 128 + SIGINT;    // 130

int run_app(std::function<void()> body, EmulatorParams p = headless_params()) {
    app_body = &body;
    p.entry_callback = app_entry;
    return NOVIXEMU_run(NOVIXEMU_VERSION, &p);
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
    EXPECT_EQ(status, ENDED_BY_SIGTERM);
}

TEST(Run, TheRecordsBootTimeHoldsTheChipIdentityBack) {
    using clock = std::chrono::steady_clock;
    static std::atomic<int64_t> booted_after_ms{-1};
    static clock::time_point started;
    EmulatorParams p = headless_params();
    p.boot_ms = 300;
    started = clock::now();
    int status = run_app(
        [] {
            BusPort bus = BusPort::exported();
            while (bus.read(REG_CHIP_ID, 1) != 0x7C) {
            }
            booted_after_ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - started)
                    .count();
        },
        p);
    EXPECT_EQ(status, ENDED_BY_SIGTERM);
    EXPECT_GE(booted_after_ms.load(), 300);
}

// A frame limit ends a run whose display never comes on, after as long as that many frames take
// at 60 frames a second: a program that faults before it programs the panel, or no program.
TEST(Run, AFrameLimitEndsARunWhoseDisplayNeverComesOn) {
    struct Case {
        const char* name;
        void (*entry)();
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"fault before the display is on",
         [] {
             BusPort bus = BusPort::exported();
             FifoWriter fifo{bus};
             fifo.put({CMD(0x99)});
             fifo.publish();
             for (;;)
                 bus.read(REG_FIFO_READ, 2);
         },
         1, "novixemu: coprocessor fault: unknown command 0xFFFFFF99 at FIFO offset 0x000"},
        {"no entry callback", nullptr, 0, "0 frames"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EmulatorParams p = headless_params();
        p.entry_callback = c.entry;
        p.frame_limit = 12;  // 0.2 s
        auto started = std::chrono::steady_clock::now();
        int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_GE(seconds, 0.2) << c.name;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find("headless run ended (frame limit reached in time: the display was off"),
                  std::string::npos)
            << c.name << ": " << err;
    }
}

// Idle-loop detection: a poll of a register that nothing can change (the display is off, the
// coprocessor idle) waits inside its reads instead of spinning, and every read still answers what
// the register holds; NOVIXEMU_IDLE=spin turns the waiting off.
TEST(Run, APollThatNothingCanAnswerWaitsInItsReadsUnlessIdleIsSpin) {
    static std::atomic<uint64_t> reads{0};
    static std::atomic<bool> answers_held{true};
    // Once a poll has spun 5 us, each of its reads waits the full 1 ms (nothing can change): in
    // 200 ms a waiting poll makes a few hundred reads, however fast the machine, and a slow one
    // only makes fewer. A spinning poll passes 2,500 reads at up to 80 us a read, which a loaded
    // machine under a sanitizer still manages, and ten times what waiting reads could make.
    struct Case {
        uint8_t idle_mode;
        uint64_t min_reads, max_reads;  // in 200 ms of polling
    } cases[] = {
        {NOVIXEMU_IDLE_WAIT, 1, 5'000},
        {NOVIXEMU_IDLE_SPIN, 2'500, UINT64_MAX},
    };
    for (const Case& c : cases) {
        EmulatorParams p = headless_params();
        p.idle_mode = c.idle_mode;
        p.speed = NOVIXEMU_SPEED_REALTIME;  // the short spin before a wait
        reads = 0;
        answers_held = true;
        int status = run_app(
            [] {
                BusPort bus = BusPort::exported();
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                while (std::chrono::steady_clock::now() < until) {
                    if (bus.read(REG_FIFO_READ, 2) != 0)
                        answers_held = false;
                    ++reads;
                }
            },
            p);
        EXPECT_EQ(status, ENDED_BY_SIGTERM);
        EXPECT_TRUE(answers_held.load());
        EXPECT_GE(reads.load(), c.min_reads) << "idle mode " << int(c.idle_mode);
        EXPECT_LE(reads.load(), c.max_reads) << "idle mode " << int(c.idle_mode);
    }
}

// The frame count of the summary line "... ended (REASON): N frames in ...".
uint64_t summary_frames(const std::string& err) {
    size_t at = err.find("): ");
    return at == std::string::npos ? 0 : std::stoull(err.substr(at + 3));
}

std::atomic<uint32_t> frame_fault_seen{0};

TEST(Run, AFaultedRunGoesOnSixtyFramesForTheProgramToLookThenEndsWithStatusOne) {
    testing::internal::CaptureStderr();
    EmulatorParams p = headless_params();
    p.frame_limit = 600;  // a safety net only: the fault should end the run long before
    frame_fault_seen = 0;
    p.entry_callback = [] {
        BusPort bus = BusPort::exported();
        boot_and_start_display(bus);
        FifoWriter fifo{bus, uint16_t(bus.read(REG_FIFO_WRITE, 2))};
        fifo.put({CMD(0x99)});
        fifo.publish();
        while (bus.read(REG_FIFO_READ, 2) != 0xFFF) {
        }
        frame_fault_seen = bus.read(REG_FRAME_COUNT, 4);
        // Like a real program, wait for a drain that never comes. Once the run is over, every
        // read of this stale thread answers 0, which ends the wait.
        while (bus.read(REG_FIFO_READ, 2) == 0xFFF) {
        }
    };
    int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("headless run ended (coprocessor fault)"), std::string::npos) << err;
    uint64_t after = summary_frames(err) - frame_fault_seen.load();
    EXPECT_GE(after, 55u) << err;
    EXPECT_LE(after, 60u) << err;
}

TEST(Run, AProgramThatResetsTheCoprocessorRunsOnButTheRunStillEndsWithStatusOne) {
    testing::internal::CaptureStderr();
    EmulatorParams p = headless_params();
    p.frame_limit = 150;  // well past the fault's 60 frames of grace
    static std::atomic<bool> recovered{false};
    recovered = false;
    p.entry_callback = [] {
        BusPort bus = BusPort::exported();
        boot_and_start_display(bus);
        FifoWriter fifo{bus, uint16_t(bus.read(REG_FIFO_WRITE, 2))};
        fifo.put({CMD(0x99)});
        fifo.publish();
        while (bus.read(REG_FIFO_READ, 2) != 0xFFF) {
        }
        bus.write(REG_COPRO_RESET, 1, 1);
        fifo.wp = 0;
        // A screen loop from offset 0 again: one list a frame until the run ends.
        for (uint32_t i = 0; bus.read(REG_CHIP_ID, 1) == 0x7C; ++i) {
            fifo.put(
                {CMD(CC_LIST_START), 0x02000000u | (i & 0xFF), 0x26000007, 0, CMD(CC_LIST_SWAP)});
            fifo.publish();
            if (!fifo.wait_idle())
                return;
            if (i == 100)
                recovered = true;
        }
    };
    int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << "a run that faulted never ends with status 0";
    EXPECT_TRUE(recovered.load());
    EXPECT_NE(err.find("headless run ended (frame limit reached): 150 frames"), std::string::npos)
        << err;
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

// A program that shows a new list as fast as the display takes one, so that a fast headless run
// goes through frames quickly, until the run is over and the bus answers 0.
void swap_forever() {
    BusPort bus = BusPort::exported();
    boot_and_start_display(bus);
    FifoWriter fifo{bus, uint16_t(bus.read(REG_FIFO_WRITE, 2))};
    for (;;) {
        fifo.put({CMD(CC_LIST_START), 0x02000000u, 0x26000007, 0, CMD(CC_LIST_SWAP)});
        fifo.publish();
        if (!fifo.wait_idle())
            return;
    }
}

std::string write_file(const char* name, const char* text) {
    std::string path = emulator_test::temp_path(name);
    std::ofstream(path) << text;
    return path;
}

// A touch script's tap-target gives up after 600 frames without a target: the program is not
// calibrating, and the run would otherwise never end.
TEST(Run, ATapTargetThatSeesNoTargetEndsTheRunWithStatusOne) {
    std::string path = write_file("no_target_script.txt", "# calibrate\n5 tap-target\n");
    EmulatorParams p = headless_params();
    p.touch_source = NOVIXEMU_TOUCH_SCRIPT;
    p.touch_script_path = path.c_str();
    p.entry_callback = swap_forever;
    testing::internal::CaptureStderr();
    int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("novixemu: line 2: no calibration target appeared within 600 frames "
                       "(touch script \"" +
                       path + "\")\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("headless run ended (end of the touch input): 604 frames"),
              std::string::npos)
        << err;
    std::remove(path.c_str());
}

// The summary and the statistics line describe the same run: the display may draw a frame after
// the last one shown, and neither line counts it.
TEST(Run, TheSummaryAndTheStatisticsLineAgree) {
    EmulatorParams p = headless_params();
    p.frame_limit = 20;
    p.print_stats = 1;
    p.entry_callback = swap_forever;
    // The last frame is written after the loop: time for the display to draw one more.
    const std::string dir = emulator_test::temp_path("novixemu_summary_test");
    p.capture_dir = dir.c_str();
    p.capture_selection = NOVIXEMU_CAPTURE_STAGES;
    for (int run = 0; run < 5; ++run) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(NOVIXEMU_run(NOVIXEMU_VERSION, &p), 0);
        std::string err = testing::internal::GetCapturedStderr();
        unsigned long long frames = 0, swaps = 0, stat_frames = 0, stat_swaps = 0;
        double rate = 0, stat_rate = 0;
        const size_t summary = err.find("headless run ended (frame limit reached): ");
        // The statistics line names the library's release before its counters.
        const size_t statistics = err.find(", frames ", err.find("statistics: release "));
        ASSERT_NE(summary, std::string::npos) << err;
        ASSERT_NE(statistics, std::string::npos) << err;
        ASSERT_EQ(std::sscanf(err.c_str() + summary,
                              "headless run ended (frame limit reached): %llu frames in %*f s "
                              "(%lf frames/s), %llu swaps",
                              &frames, &rate, &swaps),
                  3)
            << err;
        ASSERT_EQ(std::sscanf(err.c_str() + statistics, ", frames %llu, swaps %llu, %lf",
                              &stat_frames, &stat_swaps, &stat_rate),
                  3)
            << err;
        EXPECT_EQ(frames, 20u) << err;
        EXPECT_EQ(stat_frames, frames) << err;
        EXPECT_EQ(stat_swaps, swaps) << err;
        EXPECT_EQ(stat_rate, rate) << err;
    }
    std::filesystem::remove_all(dir);
}

TEST(RunDeathTest, AWindowWithoutADisplayIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Where a display is always there the reason is the module or SDL's display, whichever fails
    // first (a build without SDL2 for Windows has no window module).
    const char* expected =
        test_support::display_always_there()
            ? "novixemu: NOVIXEMU_FRONTEND=window: .*: expected a display and the window module, "
              "or NOVIXEMU_FRONTEND=headless or auto"
            : "novixemu: NOVIXEMU_FRONTEND=window: no display can be opened at "
              "SDL_VIDEODRIVER=x11 \\(SDL: .*\\): expected a display and the window module, or "
              "NOVIXEMU_FRONTEND=headless or auto";
    EXPECT_EXIT(
        {
            test_support::unset_environment("DISPLAY");
            test_support::unset_environment("WAYLAND_DISPLAY");
            test_support::set_environment("SDL_VIDEODRIVER", "x11");
            EmulatorParams p = headless_params();
            p.frontend = NOVIXEMU_FRONTEND_WINDOW;
            p.entry_callback = [] { std::abort(); };  // must never run
            NOVIXEMU_run(NOVIXEMU_VERSION, &p);
        },
        ::testing::ExitedWithCode(2), expected);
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
        EXPECT_EQ(status, ENDED_BY_SIGINT) << "run " << run;
    }
}

// The program's own state, in plain memory as a program keeps it: the next run's program must
// never run beside the last one's, which is left polling (or returns, once the bus answers 0).
int program_run = 0;  // which run's program owns the state
int program_polls = 0;
std::atomic<int> next_program_run{0};
std::atomic<bool> two_programs_at_once{false};

void program_of_one_run() {
    const int mine = next_program_run.load();
    program_run = mine;
    program_polls = 0;
    BusPort bus = BusPort::exported();
    // Even runs poll forever, odd ones return once the chip is gone.
    while (bus.read(REG_CHIP_ID, 1) == 0x7C || mine % 2 == 0) {
        if (program_run != mine)
            two_programs_at_once = true;
        ++program_polls;
    }
}

TEST(Run, ConsecutiveRunsStartOnlyOnceTheLastRunsProgramIsParkedOrHasReturned) {
    two_programs_at_once = false;
    for (int run = 0; run < 24; ++run) {
        next_program_run = run;
        EmulatorParams p = headless_params();
        p.frame_limit = 2;  // the display stays off: 2 frame periods, 33 ms
        p.entry_callback = program_of_one_run;
        testing::internal::CaptureStderr();
        const int status = NOVIXEMU_run(NOVIXEMU_VERSION, &p);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << "run " << run << ": " << err;
    }
    EXPECT_FALSE(two_programs_at_once.load());
}

std::atomic<bool> busy_program_may_return{false};

// A program that, once its run is over, stays busy without calling the bus: the next run cannot
// know that it will not touch its state, and is refused rather than run beside it.
TEST(Run, ARunIsRefusedWhileTheLastRunsProgramStaysBusyAwayFromTheBus) {
    busy_program_may_return = false;
    EmulatorParams busy = headless_params();
    busy.frame_limit = 2;
    busy.entry_callback = [] {
        BusPort bus = BusPort::exported();
        while (bus.read(REG_CHIP_ID, 1) == 0x7C) {
        }
        while (!busy_program_may_return) {
        }
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(NOVIXEMU_run(NOVIXEMU_VERSION, &busy), 0);
    EmulatorParams next = headless_params();
    next.frame_limit = 2;
    next.entry_callback = [] { std::abort(); };  // must never run
    EXPECT_EQ(NOVIXEMU_run(NOVIXEMU_VERSION, &next), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << "the summary, then one line";
    EXPECT_NE(err.find("novixemu: NOVIXEMU_run: the previous run's application thread is still "
                       "busy away from the bus:"),
              std::string::npos)
        << err;
    // Once it has returned, runs go on.
    busy_program_may_return = true;
    next.entry_callback = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(NOVIXEMU_run(NOVIXEMU_VERSION, &next), 0);
    err = testing::internal::GetCapturedStderr();
}

// A second NOVIXEMU_run while a run is going on returns 2 at once with one line, wherever it is
// called from, and the running run carries on to its own end.
std::atomic<int> second_run_status{-1};
std::atomic<int> idle_calls_of_first_run{0};

void call_a_second_run() {
    EmulatorParams second = headless_params();
    second.entry_callback = [] { std::abort(); };  // must never run
    second.frame_limit = 1;
    second_run_status = NOVIXEMU_run(NOVIXEMU_VERSION, &second);
}

TEST(Run, ASecondRunWhileOneIsGoingOnIsRefusedAndTheFirstGoesOn) {
    struct Case {
        const char* from;
        void (*entry)();
        void (*idle)();
    };
    const Case cases[] = {
        {"the idle callback", swap_forever,
         [] {
             if (++idle_calls_of_first_run == 5)
                 call_a_second_run();
         }},
        {"the application thread",
         [] {
             call_a_second_run();
             swap_forever();
         },
         nullptr},
        {"another thread", swap_forever,
         [] {
             if (++idle_calls_of_first_run == 5)
                 std::thread(call_a_second_run).join();
         }},
    };
    for (const Case& c : cases) {
        second_run_status = -1;
        idle_calls_of_first_run = 0;
        EmulatorParams first = headless_params();
        first.frame_limit = 20;
        first.entry_callback = c.entry;
        first.idle_callback = c.idle;
        testing::internal::CaptureStderr();
        const int status = NOVIXEMU_run(NOVIXEMU_VERSION, &first);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(second_run_status.load(), 2) << c.from;
        EXPECT_EQ(status, 0) << c.from << ": " << err;
        EXPECT_NE(err.find("novixemu: NOVIXEMU_run: called while another run is going on: "
                           "expected one run at a time; this call returns 2\n"),
                  std::string::npos)
            << c.from << ": " << err;
        EXPECT_NE(err.find("headless run ended (frame limit reached): 20 frames"),
                  std::string::npos)
            << c.from << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << c.from << ": " << err;
    }
}

}  // namespace

namespace {

// A trace that cannot be written ends the run with one line and status 3, and leaves no file.
TEST(RunTrace, AFullDiskGivesOneLineAndStatusThree) {
    const char* full_disk = test_support::full_disk_device();
    if (!full_disk)
        GTEST_SKIP() << "a full disk is Linux's /dev/full";
    testing::internal::CaptureStderr();
    EmulatorParams p = headless_params();
    p.trace_path = full_disk;
    p.frame_limit = 3;
    int status = run_app(
        [] {
            BusPort bus = BusPort::exported();
            boot_and_start_display(bus);
            for (int i = 0; i < 2000; ++i)
                bus.read(REG_FRAME_COUNT, 4);  // reads of distinct answers: many trace lines
        },
        p);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 3) << err;
    EXPECT_NE(err.find(std::string("novixemu: cannot write the trace ") + full_disk +
                       ": No space left on device\n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(std::filesystem::is_character_file(full_disk));
}

// A folder that cannot be made is a bad setting, found before anything runs.
TEST(RunTraceDeathTest, AFolderThatCannotBeMadeStopsTheRunWithStatusTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A file where the folder should be: no folder can be made there, by root neither.
    const std::string path = std::string(NOVIXEMU_README) + "/trace.txt";
    EmulatorParams p = headless_params();
    p.trace_path = path.c_str();
    p.entry_callback = [] { std::abort(); };  // must never run
    EXPECT_EXIT(NOVIXEMU_run(NOVIXEMU_VERSION, &p), ::testing::ExitedWithCode(2),
                "^novixemu: NOVIXEMU_TRACE=.*README.md/trace.txt: ");
}

TEST(RunTrace, AWrittenTraceAppearsWholeUnderItsNameAndNothingElseIsLeft) {
    const std::string dir = emulator_test::temp_path("novixemu_trace_folder");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/trace.txt";
    EmulatorParams p = headless_params();
    p.trace_path = path.c_str();
    int status = run_app(
        [] {
            BusPort bus = BusPort::exported();
            boot_and_start_display(bus);
        },
        p);
    EXPECT_EQ(status, ENDED_BY_SIGTERM);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"trace.txt"});
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove_all(dir);
}

}  // namespace
