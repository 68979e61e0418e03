// The library's four exported symbols and the run's lifecycle.
//
// Threads of a run: the application thread (entry_callback, the bus), the coprocessor, the
// display, and the front end on the caller's thread.
//
// After a run: NOVIXEMU_run returns while the application thread usually still busy-polls, and
// may go on doing so until the process exits. Nothing it can reach is ever freed: the chip is
// allocated once and never destroyed (no static destructor touches it), and the bus state is the
// run's application thread's own (allocated per run, never freed). Every run has a generation
// number; a thread reaches the chip only while its generation is the current one. A stale
// application thread from an earlier run therefore sees a chip that answers every byte with 0 and
// ignores what it sends; each of its chip selects also sleeps 1 ms, so its polling stays cheap.
//
// A bus call that passed the generation check just before the run ended could still be inside
// the chip when the next run resets it. So each call marks itself in flight, and the end of a run
// waits until the application thread is out of the chip. The mark is a plain relaxed store, which
// keeps a bus byte a few nanoseconds; the end of the run pays for the ordering instead, with a
// process-wide memory barrier (platform/memory_barrier.h) that makes the thread's mark and its view
// of the generation agree before the mark is read.
#include <novixemu.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/bus.h"
#include "core/chip.h"
#include "library/interrupt_signals.h"
#include "library/settings.h"
#include "platform/memory_barrier.h"
#include "platform/process.h"
#include "platform/thread_name.h"
#include "platform/thread_slot.h"
#include "platform/timer_resolution.h"
#include "session/frontend.h"
#include "session/printable_excerpt.h"
#include "session/touch/touch_feed.h"

namespace {

using novixemu::BusState;
using novixemu::Chip;

// Odd while a run is going on; the application thread of that run carries the same number.
constinit std::atomic<uint32_t> current_generation{2};
// Allocated by the first run and never destroyed.
Chip* the_chip = nullptr;

// One run's application thread as the bus sees it. Never freed: the thread may outlive its run.
struct ApplicationThread {
    BusState bus;
    std::atomic<bool> in_chip{false};  // a bus call of this thread is under way
    ApplicationThread* older = nullptr;
};
// The newest run's application thread; older ones hang off it, so nothing is lost track of.
ApplicationThread* newest_application = nullptr;
// Null on every thread but an application thread, which keeps its own in the thread slot.
ApplicationThread* this_application() {
    return static_cast<ApplicationThread*>(novixemu::platform::this_thread_slot());
}

std::atomic<bool> interrupted{false};
std::mutex run_mutex;

[[noreturn]] void refuse(const std::string& line) {
    std::fprintf(stderr, "novixemu: %s\n", line.c_str());
    std::exit(2);
}

void stale_select(uint32_t select) {
    if (select & 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Marks the calling application thread as inside the chip for the lifetime of the object, and
// says whether it still belongs to the current run.
class BusCall {
  public:
    BusCall() : app_(this_application()) {
        if (!app_)
            return;
        app_->in_chip.store(true, std::memory_order_relaxed);
        // Only the compiler must keep the mark before the check; the CPU is ordered by the
        // barrier at the end of a run (see the top of this file).
        std::atomic_signal_fence(std::memory_order_seq_cst);
        current_ = app_->bus.generation == current_generation.load(std::memory_order_relaxed);
    }
    ~BusCall() {
        if (app_)
            app_->in_chip.store(false, std::memory_order_release);
    }
    BusCall(const BusCall&) = delete;
    BusCall& operator=(const BusCall&) = delete;

    bool current() const { return current_; }
    BusState& bus() const { return app_->bus; }

  private:
    ApplicationThread* app_;
    bool current_ = false;
};

void NOVIXEMU_CALL chip_select(uint32_t select) {
    {
        BusCall call;
        if (call.current()) [[likely]] {
            novixemu::bus_select(*the_chip, call.bus(), select);
            return;
        }
    }
    stale_select(select);
}

uint32_t NOVIXEMU_CALL chip_transfer(uint32_t value) {
    BusCall call;
    if (!call.current()) [[unlikely]]
        return 0;
    return novixemu::bus_transfer(*the_chip, call.bus(), value);
}

// After the generation has moved on: returns once `app` is not inside the chip. Any call it
// starts from now on sees the stale generation and leaves the chip alone.
void wait_until_out_of_the_chip(const ApplicationThread& app) {
    novixemu::platform::barrier_on_every_thread();
    while (app.in_chip.load(std::memory_order_acquire))
        std::this_thread::yield();
}

// The names of the process's environment variables that could be meant as settings.
std::vector<std::string> environment_names() {
    std::vector<std::string> names;
    for (char** entry = novixemu::platform::process_environment(); entry && *entry; ++entry) {
        std::string_view assignment(*entry);
        if (assignment.starts_with("NOVIXEMU_"))
            names.emplace_back(assignment.substr(0, assignment.find('=')));
    }
    return names;
}

}  // namespace

extern "C" {

NOVIXEMU_API void(NOVIXEMU_CALL* NOVIXEMU_cs)(uint32_t select) = chip_select;
NOVIXEMU_API uint32_t(NOVIXEMU_CALL* NOVIXEMU_transfer)(uint32_t byte) = chip_transfer;

NOVIXEMU_API void NOVIXEMU_CALL NOVIXEMU_defaults(uint32_t version, EmulatorParams* params,
                                                  uint32_t model) {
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
    // Only a run that may get a window looks for one: a headless run loads no display library.
    const char* frontend = std::getenv("NOVIXEMU_FRONTEND");
    const bool may_get_window = !frontend || std::string_view(frontend) != "headless";
    if (!novixemu::fill_defaults(*params, may_get_window && novixemu::window_available(),
                                 std::getenv, error)) {
        refuse(error);
    }
    for (const std::string& warning : novixemu::unknown_setting_warnings(environment_names()))
        std::fprintf(stderr, "novixemu: %s\n", warning.c_str());
}

NOVIXEMU_API int NOVIXEMU_CALL NOVIXEMU_run(uint32_t version, const EmulatorParams* params) {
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
    std::string no_window;
    const bool window =
        params->frontend != NOVIXEMU_FRONTEND_HEADLESS && novixemu::window_available(&no_window);
    if (params->frontend == NOVIXEMU_FRONTEND_WINDOW && !window)
        refuse("NOVIXEMU_FRONTEND=window: " + no_window +
               ": expected a display and the window module, or NOVIXEMU_FRONTEND=headless or "
               "auto");
    if (!novixemu::resolve_run_settings(*params, window, run, error))
        refuse(error);
    // A malformed touch script stops the run before anything starts.
    if (!novixemu::check_touch_input(run, error))
        refuse(error);
    if (!run.capture_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(run.capture_dir, ec);
        // A capture that cannot be written is status 3, like a file that fails during the run.
        if (ec) {
            std::fprintf(stderr, "novixemu: cannot create the capture folder %s: %s\n",
                         novixemu::printable_excerpt(run.capture_dir).c_str(),
                         ec.message().c_str());
            std::exit(3);
        }
    }

    if (!the_chip)
        the_chip = new Chip;
    Chip& chip = *the_chip;
    novixemu::ChipConfig config;
    config.touch = (run.flags & NOVIXEMU_FLAG_TOUCH) != 0;
    config.bus_timing = (run.flags & NOVIXEMU_FLAG_BUS_TIMING) != 0;
    config.fast = run.fast;
    config.idle_wait = run.idle_mode == NOVIXEMU_IDLE_WAIT;
    config.boot = std::chrono::milliseconds(run.boot_ms);
    chip.reset(config);
    // From the first list on, so that every list's words have their commands.
    chip.set_frame_recording((run.flags & NOVIXEMU_FLAG_FRAME_CAPTURES) != 0);
    if (!run.trace_path.empty() && !chip.trace.open(run.trace_path, error)) {
        // A file that cannot be written is status 3, as a capture that cannot be.
        std::fprintf(stderr, "novixemu: NOVIXEMU_TRACE=%s: cannot write the trace: %s\n",
                     novixemu::printable_excerpt(run.trace_path).c_str(), error.c_str());
        std::exit(3);
    }

    novixemu::InterruptSignals signals(interrupted);
    novixemu::platform::FineTimerResolution fine_timers;
    uint32_t generation = (current_generation.load(std::memory_order_relaxed) | 1) + 2;
    current_generation.store(generation, std::memory_order_seq_cst);
    chip.start_threads();
    void (*entry)() = params->entry_callback;
    auto* app = new ApplicationThread;
    app->bus.generation = generation;
    app->older = newest_application;
    newest_application = app;
    std::thread([app, entry] {
        novixemu::platform::set_this_thread_slot(app);
        novixemu::name_this_thread("app");
        if (entry)
            entry();
    }).detach();
    // While the program starts up: the barrier at the end of the run is then quick.
    novixemu::platform::prepare_barrier_on_every_thread();

    int status = run.window
                     ? novixemu::run_window(chip, run, params->frontend == NOVIXEMU_FRONTEND_AUTO,
                                            interrupted)
                     : novixemu::run_headless(chip, run, interrupted);

    // From here the application thread is stale; see the top of this file.
    current_generation.store(generation + 1, std::memory_order_seq_cst);
    chip.stop_settling();  // a read waiting for the chip to settle gives up
    // A read of the application thread that waits for a change (poll_wait.h) returns at once,
    // and none waits again until the next run.
    chip.changes.close();
    wait_until_out_of_the_chip(*app);
    chip.stop_threads();
    const bool trace_written = chip.trace.close(error, chip.display.swaps_when_released());
    if (!trace_written) {
        std::fprintf(stderr, "novixemu: NOVIXEMU_TRACE=%s: cannot write the trace: %s\n",
                     novixemu::printable_excerpt(run.trace_path).c_str(), error.c_str());
    }
    // Everything is written: now say whether a signal cut the run short. A file that could not
    // be written (the trace here, a capture or recording in the run loop: status 3) outranks how
    // the run ended.
    if (int signalled = signals.exit_status(); signalled && status != 3)
        status = signalled;
    return trace_written ? status : 3;
}

}  // extern "C"
