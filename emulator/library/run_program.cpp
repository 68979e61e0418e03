#include "library/run_program.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "library/application_thread.h"
#include "library/interrupt_signals.h"
#include "library/program_finish.h"
#include "library/settings.h"
#include "platform/timer_resolution.h"
#include "session/capture/file_writer.h"
#include "session/front_end_table.h"
#include "session/run_session.h"
#include "session/touch/touch_feed.h"

namespace novixemu {
namespace {

std::atomic<bool> interrupted{false};
std::mutex run_mutex;

[[noreturn]] void refuse(const std::string& line) {
    std::fprintf(stderr, "novixemu: %s\n", line.c_str());
    std::exit(2);
}

// A file of the run that cannot be written is status 3, before the run as during it.
[[noreturn]] void cannot_write(const std::string& line) {
    std::fprintf(stderr, "novixemu: %s\n", line.c_str());
    std::exit(3);
}

// The front end the record asks for: headless, or the window, which `auto` gets when it is
// available. A window asked for by name that is not there is refused.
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
    config.touch = (run.flags & NOVIXEMU_FLAG_TOUCH) != 0;
    config.bus_timing = (run.flags & NOVIXEMU_FLAG_BUS_TIMING) != 0;
    config.fast = run.fast;
    config.idle_wait = run.idle_mode == NOVIXEMU_IDLE_WAIT;
    config.boot = std::chrono::milliseconds(run.boot_ms);
    // A trace is deterministic only if what the program reads never depends on thread timing.
    config.deterministic = !run.trace_path.empty();
    if (adjust_chip)
        adjust_chip(config);
    chip.reset(config);
    if (!run.trace_path.empty()) {
        auto trace = std::make_unique<FileWriter>("the trace");
        if (!trace->open(run.trace_path))
            cannot_write(trace->error());
        chip.trace().open(std::move(trace));
    }
}

// The trace written, and then whether a signal cut the run short. A file that could not be
// written (the trace here, a capture or recording in the run loop: status 3) outranks how the run
// ended.
int finish(Chip& chip, const InterruptSignals& signals, int status, const TraceEnding& ending) {
    std::string error;
    if (!chip.trace().close(error, ending)) {
        std::fprintf(stderr, "novixemu: %s\n", error.c_str());
        return 3;
    }
    if (int signalled = signals.exit_status(); signalled && status != 3)
        return signalled;
    return status;
}

}  // namespace

int run_program(const EmulatorParams& params, void (*adjust_chip)(ChipConfig&)) {
    std::unique_lock lock(run_mutex, std::try_to_lock);
    if (!lock)
        refuse("NOVIXEMU_run: called while another run is going on: expected one at a time");
    const FrontEndRow& front_end = chosen_front_end(params);
    RunSettings run;
    std::string error;
    if (!resolve_run_settings(params, front_end.kind, run, error))
        refuse(error);
    prepare_inputs_and_outputs(run);

    Chip& chip = process_chip();
    reset_chip(chip, run, adjust_chip);
    InterruptSignals signals(interrupted);
    platform::FineTimerResolution fine_timers;
    chip.start_threads();
    ApplicationThread application(chip, params.entry_callback);
    const int status =
        run_session(chip, run, front_end, params.frontend == NOVIXEMU_FRONTEND_AUTO, interrupted);
    // Traced, the program goes on against the chip as the run left it until it is quiet, so
    // that its trace holds all it did (an endless one's is cut where every run gets).
    const TraceEnding ending =
        chip.trace().enabled() ? let_program_finish(chip, application.entry_returned(), interrupted)
                               : TraceEnding{};
    application.let_go();
    chip.stop_threads();
    return finish(chip, signals, status, ending);
}

}  // namespace novixemu
