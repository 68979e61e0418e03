/*
 * Turns one snapshot of the counters and the run's outcome into lines on stderr, in a fixed order:
 * failure, summary, PNG files, frame captures, fault capture, statistics. Each line has its own
 * condition, so a run can end without printing a single one. The summary and the statistics work
 * out the frame rate by the same formula from the same snapshot, so their figures agree.
 */
#include "session/run_summary.h"

#include <cinttypes>
#include <cstdio>

#include "session/printable_excerpt.h"

namespace novixemu {

std::string format_statistics(const StatisticsSnapshot& s, const char* release) {
    char text[512];
    // A run that ended before any time passed has 0 seconds and reports a rate of 0.00 instead of
    // dividing by zero; 600 frames in 10 s give 60.00.
    double rate = s.seconds > 0 ? double(s.frames) / s.seconds : 0.0;
    std::snprintf(text, sizeof text,
                  "release %s, frames %" PRIu64 ", swaps %" PRIu64
                  ", %.2f frames/s, coprocessor commands %" PRIu64 ", display-list words %" PRIu64
                  ", bus bytes %" PRIu64 " in %" PRIu64 " transactions, ignored writes %" PRIu64
                  ", faults %" PRIu64 ", unknown display-list words %" PRIu64
                  ", late frames %" PRIu64 ", repeated frames %" PRIu64,
                  release, s.frames, s.swaps, rate, s.commands, s.list_words, s.bus_bytes,
                  s.transactions, s.ignored_writes, s.faults, s.unknown_words, s.late_frames,
                  s.repeated_frames);
    return text;
}

void print_run_summary(const RunSettings& run, const RunPolicy& policy, const RunOutcome& outcome,
                       const StatisticsSnapshot& s) {
    const bool always = policy.always_says_how_it_ended;
    // Printed whatever the policy says. The failure text names at most a line of the script, so
    // the script's path is added here when the run has one.
    if (!outcome.failure.empty()) {
        const std::string script =
            run.touch_script_path.empty()
                ? std::string()
                : " (touch script \"" + printable_excerpt(run.touch_script_path) + "\")";
        std::fprintf(stderr, "novixemu: %s%s\n", outcome.failure.c_str(), script.c_str());
    }
    if (always || run.print_stats) {
        std::fprintf(stderr,
                     "novixemu: %s run ended (%s): %" PRIu64
                     " frames in %.2f s (%.2f frames/s), %" PRIu64 " swaps, %" PRIu64 " faults\n",
                     policy.front_end, outcome.reason, s.frames, s.seconds,
                     s.seconds > 0 ? double(s.frames) / s.seconds : 0.0, s.swaps, s.faults);
    }
    // With `always` set the line appears even for 0 files, which tells that a requested capture
    // wrote nothing; otherwise at least one file is needed.
    if (!run.capture_dir.empty() && (always || outcome.png_files)) {
        std::fprintf(stderr, "novixemu: %" PRIu64 " PNG files written to %s\n", outcome.png_files,
                     printable_excerpt(run.capture_dir).c_str());
    }
    if (outcome.frame_captures) {
        std::fprintf(stderr, "novixemu: %" PRIu64 " frame captures written to %s\n",
                     outcome.frame_captures, printable_excerpt(outcome.capture_folder).c_str());
    }
    if (!outcome.fault_capture.empty()) {
        std::fprintf(stderr, "novixemu: the frame on the panel at the fault: %s\n",
                     printable_excerpt(outcome.fault_capture).c_str());
    }
    if (run.print_stats)
        std::fprintf(stderr, "novixemu: statistics: %s\n",
                     format_statistics(s, run.release).c_str());
}

}  // namespace novixemu
