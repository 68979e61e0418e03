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
// The next run's program must not run beside the last one's: both are the same program's code
// over the same state. So a run starts only once every earlier application thread has returned
// from entry_callback or is parked: the new run asks them to park, and a stale thread that is
// asked parks at its next bus call, inside NOVIXEMU_cs or NOVIXEMU_transfer, for good. Its
// return or its parking is a release store that the new run acquires before it starts its own
// application thread, so whatever the old program wrote is ordered before the new one starts.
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
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/bus.h"
#include "core/chip.h"
#include "library/interrupt_signals.h"
#include "library/settings.h"
#include "library/signal_deadline.h"
#include "platform/memory_barrier.h"
#include "platform/process.h"
#include "platform/thread_name.h"
#include "platform/thread_slot.h"
#include "platform/timer_resolution.h"
#include "session/capture/file_writer.h"
#include "session/frontend.h"
#include "session/run_ending.h"
#include "session/touch/touch_feed.h"

namespace {

using novixemu::BusState;
using novixemu::Chip;

// Odd while a run is going on; the application thread of that run carries the same number.
constinit std::atomic<uint32_t> current_generation{2};
// Allocated by the first run and never destroyed.
Chip* the_chip = nullptr;

// NOVIXEMU_run's status when it refuses to start a run.
constexpr int RUN_REFUSED = 2;
// How long a run waits for the last run's program to come back to the bus (a stale thread's
// chip select takes 1 ms) or to return.
constexpr auto EARLIER_PROGRAM_PATIENCE = std::chrono::seconds(2);

enum class ProgramState : uint8_t { running, returned, parked };

// One run's application thread as the bus sees it. Never freed: the thread may outlive its run.
struct ApplicationThread {
    BusState bus;
    std::atomic<bool> in_chip{false};  // a bus call of this thread is under way
    std::atomic<bool> park_asked{false};
    std::atomic<ProgramState> state{ProgramState::running};
    ApplicationThread* older = nullptr;
};
// The newest run's application thread; older ones hang off it, so nothing is lost track of.
ApplicationThread* newest_application = nullptr;
// Null on every thread but an application thread, which keeps its own in the thread slot.
ApplicationThread* this_application() {
    return static_cast<ApplicationThread*>(novixemu::platform::this_thread_slot());
}

// True from the start of a run to its return: one run at a time.
std::atomic<bool> run_going{false};
// Set by the signal handlers (interrupt_signals.h), which may run on any thread at any time:
// never freed.
std::atomic<bool> interrupted{false};

[[noreturn]] void refuse(const std::string& line) {
    std::fprintf(stderr, "novixemu: %s\n", line.c_str());
    std::exit(2);
}

[[noreturn]] void park(ApplicationThread& app) {
    app.state.store(ProgramState::parked, std::memory_order_release);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// A bus call that does not reach the chip: outside the chip's in-flight mark.
void stale_call() {
    if (ApplicationThread* app = this_application();
        app && app->park_asked.load(std::memory_order_acquire))
        park(*app);
}

void stale_select(uint32_t select) {
    stale_call();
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
    {
        BusCall call;
        if (call.current()) [[likely]]
            return novixemu::bus_transfer(*the_chip, call.bus(), value);
    }
    stale_call();
    return 0;
}

// After the generation has moved on: returns once `app` is not inside the chip. Any call it
// starts from now on sees the stale generation and leaves the chip alone.
void wait_until_out_of_the_chip(const ApplicationThread& app) {
    novixemu::platform::barrier_on_every_thread();
    while (app.in_chip.load(std::memory_order_acquire))
        std::this_thread::yield();
}

// Asks every earlier run's application thread to park, and waits until each has parked or
// returned; false when one is still running after EARLIER_PROGRAM_PATIENCE. The caller's own
// thread, an earlier run's application thread itself, is not waited for.
bool earlier_programs_stopped() {
    const ApplicationThread* caller = this_application();
    for (ApplicationThread* app = newest_application; app; app = app->older)
        app->park_asked.store(true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + EARLIER_PROGRAM_PATIENCE;
    for (const ApplicationThread* app = newest_application; app; app = app->older) {
        while (app != caller &&
               app->state.load(std::memory_order_acquire) == ProgramState::running) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

// The run's trace is closed once, by the front end's thread as the run ends or by the signal
// deadline's when the front end is stuck; each gets the same answer.
class TraceEnd {
  public:
    explicit TraceEnd(Chip& chip) : chip_(chip) {}
    bool close() {
        std::lock_guard lock(mutex_);
        if (written_)
            return *written_;
        std::string error;
        written_ = chip_.trace.close(error, chip_.display.swaps_when_released());
        if (!*written_)
            std::fprintf(stderr, "novixemu: %s\n", error.c_str());
        return *written_;
    }

  private:
    Chip& chip_;
    std::mutex mutex_;
    std::optional<bool> written_;
};

// NOVIXEMU_run's result once every file is written. A file that could not be written (the trace
// here, a capture or recording in the run loop: status 3) outranks how the run ended; else a
// signal that ended it gives its status.
int run_status(int run_loop_status, bool trace_written, int signal_status) {
    if (!trace_written)
        return 3;
    if (signal_status && run_loop_status != 3)
        return signal_status;
    return run_loop_status;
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
    // First of all, so that a call during a run never disturbs it (exit status 2 would end it).
    bool no_run = false;
    if (!run_going.compare_exchange_strong(no_run, true, std::memory_order_acquire)) {
        std::fprintf(stderr,
                     "novixemu: NOVIXEMU_run: called while another run is going on: "
                     "expected one run at a time; this call returns 2\n");
        return RUN_REFUSED;
    }
    struct RunGoing {
        ~RunGoing() { run_going.store(false, std::memory_order_release); }
    } going;
    if (version != NOVIXEMU_VERSION) {
        refuse("NOVIXEMU_run: interface version " + std::to_string(version) + ": expected 9");
    }
    if (!params)
        refuse("NOVIXEMU_run: the record pointer is NULL: expected the filled record");
    if (!earlier_programs_stopped()) {
        std::fprintf(stderr,
                     "novixemu: NOVIXEMU_run: the previous run's application thread is still "
                     "busy away from the bus: expected it to return from entry_callback or to "
                     "call the bus within %lld s, so that two runs' programs never run at once; "
                     "this call returns 2\n",
                     static_cast<long long>(EARLIER_PROGRAM_PATIENCE.count()));
        return RUN_REFUSED;
    }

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
    // Every output's folder is there and takes files before the first frame.
    if (!run.capture_dir.empty() &&
        !novixemu::check_output_folder("NOVIXEMU_CAPTURE", run.capture_dir, error))
        refuse(error);
    const novixemu::OutputSetting outputs[] = {{"NOVIXEMU_TRACE", run.trace_path},
                                               {"NOVIXEMU_RECORD", run.record_path},
                                               {"NOVIXEMU_TOUCH_RECORD", run.touch_record_path}};
    if (!novixemu::check_output_files(outputs, error))
        refuse(error);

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
    if (!run.trace_path.empty()) {
        auto trace = std::make_unique<novixemu::FileWriter>("the trace");
        // A file that cannot be written is status 3, as a capture that cannot be.
        if (!trace->open(run.trace_path)) {
            std::fprintf(stderr, "novixemu: %s\n", trace->error().c_str());
            std::exit(3);
        }
        chip.trace.open(std::move(trace));
    }

    novixemu::InterruptSignals signals(interrupted);
    novixemu::RunEnding ending(interrupted);
    TraceEnd trace_end(chip);
    // A front end stuck in the program's code when a signal comes: its files are finished from
    // the deadline's thread, which then ends the process.
    novixemu::SignalDeadline deadline(signals, [&] {
        const std::optional<int> run_loop_status = ending.finish_elsewhere();
        const bool trace_written = trace_end.close();
        return run_status(run_loop_status.value_or(0), trace_written, signals.exit_status());
    });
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
        app->state.store(ProgramState::returned, std::memory_order_release);
    }).detach();
    // While the program starts up: the barrier at the end of the run is then quick.
    novixemu::platform::prepare_barrier_on_every_thread();

    const int run_loop_status =
        run.window
            ? novixemu::run_window(chip, run, params->frontend == NOVIXEMU_FRONTEND_AUTO, ending)
            : novixemu::run_headless(chip, run, ending);

    // From here the application thread is stale; see the top of this file.
    current_generation.store(generation + 1, std::memory_order_seq_cst);
    chip.stop_settling();  // a read waiting for the chip to settle gives up
    // A read of the application thread that waits for a change (poll_wait.h) returns at once,
    // and none waits again until the next run.
    chip.changes.close();
    wait_until_out_of_the_chip(*app);
    chip.stop_threads();
    // Everything is written: now say whether a signal cut the run short.
    return run_status(run_loop_status, trace_end.close(), signals.exit_status());
}

}  // extern "C"
