// The library's four exported symbols and the run's lifecycle.
//
// Threads of a run: the application thread (entry_callback, the bus), the coprocessor, the
// display, and the front end on the caller's thread.
//
// After a run: NOVIXEMU_run returns while the application thread usually still busy-polls, and
// may go on doing so until the process exits. Nothing it can reach is ever freed: the chip is
// allocated once and never destroyed (no static destructor touches it), and the bus state is the
// thread's own (thread_local, trivially destructible). Every run has a generation number; a
// thread reaches the chip only while its generation is the current one. A stale application
// thread from an earlier run therefore sees a chip that answers every byte with 0 and ignores
// what it sends; each of its chip selects also sleeps 1 ms, so its polling stays cheap. A byte in
// flight at the very moment a run ends may still land in chip memory; the next run's reset clears
// memory before its own application thread starts.
#include <novixemu.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/bus.h"
#include "core/chip.h"
#include "core/settings.h"
#include "frontends/frontend.h"
#include "frontends/touch_feed.h"

namespace {

using novixemu::BusState;
using novixemu::Chip;

// Odd while a run is going on; the application thread of that run carries the same number.
constinit std::atomic<uint32_t> current_generation{2};
// Allocated by the first run and never destroyed.
Chip* the_chip = nullptr;
[[gnu::tls_model("initial-exec")]] constinit thread_local BusState thread_bus{};

std::atomic<bool> interrupted{false};
std::mutex run_mutex;

void on_signal(int) {
    interrupted.store(true, std::memory_order_relaxed);
}

[[noreturn]] void refuse(const std::string& line) {
    std::fprintf(stderr, "novixemu: %s\n", line.c_str());
    std::exit(2);
}

void stale_select(uint32_t select) {
    if (select & 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void chip_select(uint32_t select) {
    BusState& bus = thread_bus;
    if (bus.generation != current_generation.load(std::memory_order_relaxed)) [[unlikely]] {
        return stale_select(select);
    }
    novixemu::bus_select(*the_chip, bus, select);
}

uint32_t chip_transfer(uint32_t value) {
    BusState& bus = thread_bus;
    if (bus.generation != current_generation.load(std::memory_order_relaxed)) [[unlikely]] {
        return 0;
    }
    return novixemu::bus_transfer(*the_chip, bus, value);
}

struct SignalHandlers {
    struct sigaction old_int {
    }, old_term{};
    SignalHandlers() {
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &old_int);
        sigaction(SIGTERM, &sa, &old_term);
    }
    ~SignalHandlers() {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGTERM, &old_term, nullptr);
    }
};

}  // namespace

extern "C" {

NOVIXEMU_API void (*NOVIXEMU_cs)(uint32_t select) = chip_select;
NOVIXEMU_API uint32_t (*NOVIXEMU_transfer)(uint32_t byte) = chip_transfer;

NOVIXEMU_API void NOVIXEMU_defaults(uint32_t version, EmulatorParams* params, uint32_t model) {
    if (version != NOVIXEMU_VERSION) {
        refuse("NOVIXEMU_defaults: interface version " + std::to_string(version) + ": expected 9");
    }
    if (model != NOVIXEMU_MODEL_VELTRA) {
        char text[96];
        std::snprintf(text, sizeof text, "NOVIXEMU_defaults: chip model 0x%X: expected 0x801",
                      model);
        refuse(text);
    }
    if (!params)
        refuse("NOVIXEMU_defaults: the record pointer is NULL: expected a record to fill");
    std::string error;
    if (!novixemu::fill_defaults(*params, novixemu::window_available(), std::getenv, error)) {
        refuse(error);
    }
}

NOVIXEMU_API int NOVIXEMU_run(uint32_t version, const EmulatorParams* params) {
    if (version != NOVIXEMU_VERSION) {
        refuse("NOVIXEMU_run: interface version " + std::to_string(version) + ": expected 9");
    }
    if (!params)
        refuse("NOVIXEMU_run: the record pointer is NULL: expected the filled record");
    std::unique_lock lock(run_mutex, std::try_to_lock);
    if (!lock)
        refuse("NOVIXEMU_run: called while another run is going on: expected one at a time");

    novixemu::RunSettings run;
    std::string error;
    bool window = novixemu::window_available();
    if (!novixemu::resolve_run_settings(*params, window, run, error))
        refuse(error);
    // A malformed touch script stops the run before anything starts.
    if (!novixemu::check_touch_input(run, error))
        refuse(error);
    if (params->frontend == NOVIXEMU_FRONTEND_WINDOW && !window) {
        std::fprintf(stderr,
                     "novixemu: not implemented by this emulator: a window in this build or on "
                     "this display; running headless\n");
    }
    if (!run.capture_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(run.capture_dir, ec);
        if (ec)
            refuse("capture folder " + run.capture_dir + ": " + ec.message());
    }

    if (!the_chip)
        the_chip = new Chip;
    Chip& chip = *the_chip;
    novixemu::ChipConfig config;
    config.touch = (run.flags & NOVIXEMU_FLAG_TOUCH) != 0;
    config.bus_timing = (run.flags & NOVIXEMU_FLAG_BUS_TIMING) != 0;
    config.fast = run.fast;
    chip.reset(config);
    if (!run.trace_path.empty() && !chip.trace.open(run.trace_path, error)) {
        refuse("NOVIXEMU_TRACE=" + run.trace_path + ": cannot write the trace: " + error);
    }

    interrupted.store(false, std::memory_order_relaxed);
    SignalHandlers signals;
    uint32_t generation = (current_generation.load(std::memory_order_relaxed) | 1) + 2;
    current_generation.store(generation, std::memory_order_seq_cst);
    chip.start_threads();
    void (*entry)() = params->entry_callback;
    std::thread([generation, entry] {
        thread_bus = BusState{};
        thread_bus.generation = generation;
        if (entry)
            entry();
    }).detach();

    int status = run.window ? novixemu::run_window(chip, run, interrupted)
                            : novixemu::run_headless(chip, run, interrupted);

    // From here the application thread is stale; see the top of this file.
    current_generation.store(generation + 1, std::memory_order_seq_cst);
    chip.stop_threads();
    chip.trace.close();
    return status;
}

}  // extern "C"
