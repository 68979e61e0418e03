#include "library/run_program.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "library/application_thread.h"
#include "library/interrupt_signals.h"
#include "library/program_finish.h"
#include "library/settings.h"
#include "library/signal_deadline.h"
#include "platform/timer_resolution.h"
#include "session/capture/file_writer.h"
#include "session/front_end_table.h"
#include "session/run_ending.h"
#include "session/run_session.h"
#include "session/say.h"
#include "session/touch/touch_feed.h"

namespace novixemu {
namespace {

// NOVIXEMU_run's status when it refuses to start a run.
constexpr int RUN_REFUSED = 2;
// How long a run waits for the last run's program to come back to the bus (a stale thread's
// chip select takes 1 ms) or to return.
constexpr auto EARLIER_PROGRAM_PATIENCE = std::chrono::seconds(2);

// True from the start of a run to its return: one run at a time.
std::atomic<bool> run_going{false};
// Set by the signal handlers (interrupt_signals.h), which may run on any thread at any time:
// never freed.
std::atomic<bool> interrupted{false};

[[noreturn]] void refuse(const std::string& line) {
    say(line);
    std::exit(2);
}

// A file of the run that cannot be written is status 3, before the run as during it.
[[noreturn]] void cannot_write(const std::string& line) {
    std::fprintf(stderr, "novixemu: %s\n", line.c_str());
    std::exit(3);
}

// The front end the record asks for: headless, or the window, which `auto` gets when it is
// available (and when it is not, says why it runs headless). A window asked for by name that is
// not there is refused.
const FrontEndRow& chosen_front_end(const EmulatorParams& params) {
    const FrontEndRow& headless = front_end_of(FrontEndKind::Headless);
    if (params.frontend == NOVIXEMU_FRONTEND_HEADLESS)
        return headless;
    const FrontEndRow& window = front_end_of(FrontEndKind::Window);
    std::string why;
    if (window.available(&why))
        return window;
    if (params.frontend == NOVIXEMU_FRONTEND_WINDOW) {
        refuse("NOVIXEMU_FRONTEND=window: " + why +
               ": expected a display and the window module, or NOVIXEMU_FRONTEND=headless or "
               "auto");
    }
    say("NOVIXEMU_FRONTEND=auto runs headless: " + why);
    return headless;
}

// What must be there before anything starts: a touch script that parses (a malformed one stops
// the run here), and every output's folder, there and taking files before the first frame.
void prepare_inputs_and_outputs(RunSettings& run) {
    std::string error;
    if (!check_touch_input(run, error))
        refuse(error);
    if (!run.capture_dir.empty() &&
        !check_output_folder("NOVIXEMU_CAPTURE", run.capture_dir, error))
        refuse(error);
    const OutputSetting outputs[] = {{"NOVIXEMU_TRACE", run.trace_path},
                                     {"NOVIXEMU_RECORD", run.record_path},
                                     {"NOVIXEMU_TOUCH_RECORD", run.touch_record_path}};
    if (!check_output_files(outputs, error))
        refuse(error);
}

void reset_chip(Chip& chip, const RunSettings& run, void (*adjust_chip)(ChipConfig&)) {
    ChipConfig config;
    config.touch = run.panel_touches;
    config.bus_timing = run.bus_timing;
    config.fast = run.fast;
    config.idle_wait = run.idle_wait;
    config.boot = std::chrono::milliseconds(run.boot_ms);
    // A trace is deterministic only if what the program reads never depends on thread timing.
    config.deterministic = !run.trace_path.empty();
    if (adjust_chip)
        adjust_chip(config);
    chip.reset(config);
    // From the first list on, so that every list's words have their commands.
    chip.set_frame_recording(run.frame_captures);
    if (!run.trace_path.empty()) {
        auto trace = std::make_unique<FileWriter>("the trace");
        if (!trace->open(run.trace_path))
            cannot_write(trace->error());
        chip.trace().open(std::move(trace));
    }
}

// The run's trace is closed once, by the front end's thread as the run ends or by the signal
// deadline's when the front end is stuck; each gets the same answer.
class TraceEnd {
  public:
    explicit TraceEnd(Chip& chip) : chip_(chip) {}
    bool close(const TraceEnding& ending = {}) {
        std::lock_guard lock(mutex_);
        if (written_)
            return *written_;
        std::string error;
        written_ = chip_.trace().close(error, ending);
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

}  // namespace

int run_program(uint32_t version, const EmulatorParams* record, void (*adjust_chip)(ChipConfig&)) {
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
    if (version != NOVIXEMU_VERSION)
        refuse("NOVIXEMU_run: interface version " + std::to_string(version) + ": expected 9");
    if (!record)
        refuse("NOVIXEMU_run: the record pointer is NULL: expected the filled record");
    const EmulatorParams& params = *record;
    if (!earlier_programs_stopped(EARLIER_PROGRAM_PATIENCE)) {
        std::fprintf(stderr,
                     "novixemu: NOVIXEMU_run: the previous run's application thread is still "
                     "busy away from the bus: expected it to return from entry_callback or to "
                     "call the bus within %lld s, so that two runs' programs never run at once; "
                     "this call returns 2\n",
                     static_cast<long long>(EARLIER_PROGRAM_PATIENCE.count()));
        return RUN_REFUSED;
    }
    const FrontEndRow& front_end = chosen_front_end(params);
    RunSettings run;
    std::string error;
    if (!resolve_run_settings(params, front_end.kind, run, error))
        refuse(error);
    prepare_inputs_and_outputs(run);

    Chip& chip = process_chip();
    reset_chip(chip, run, adjust_chip);
    InterruptSignals signals(interrupted);
    RunEnding ending(interrupted);
    TraceEnd trace_end(chip);
    // A front end stuck in the program's code when a signal comes: its files are finished from
    // the deadline's thread, which then ends the process.
    SignalDeadline deadline(signals, [&] {
        const std::optional<int> run_loop_status = ending.finish_elsewhere();
        const bool trace_written = trace_end.close();
        return run_status(run_loop_status.value_or(0), trace_written, signals.exit_status());
    });
    platform::FineTimerResolution fine_timers;
    chip.start_threads();
    ApplicationThread application(chip, params.entry_callback);
    const int status =
        run_session(chip, run, front_end, params.frontend == NOVIXEMU_FRONTEND_AUTO, ending);
    // Traced, the program goes on against the chip as the run left it until it is quiet, so
    // that its trace holds all it did (an endless one's is cut where every run gets).
    const TraceEnding trace_ending =
        chip.trace().enabled() ? let_program_finish(chip, application.entry_returned(), interrupted)
                               : TraceEnding{};
    application.let_go();
    chip.stop_threads();
    // Everything is written: now say whether a signal cut the run short.
    return run_status(status, trace_end.close(trace_ending), signals.exit_status());
}

}  // namespace novixemu
