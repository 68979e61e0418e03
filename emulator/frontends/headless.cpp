// The headless front end: no window. It takes each displayed frame, queues the chosen ones for PNG
// files (written on the capture queue's workers), calls the program's idle callback, and ends at
// the frame limit (counting time with the display off, see frame_limit_guard.h), at the end of
// the touch input, on SIGINT/SIGTERM, when a captured frame cannot be written (status 3) or
// FAULT_GRACE_FRAMES frames after a coprocessor fault the program did not recover from, with a
// summary on stderr. The summary and the statistics line print the
// same snapshot, taken while the last frame is held, so they agree.
//
// Touch input: the autopilot or a touch script (touch_feed.h), stepped once per displayed frame
// while the frame is held; either may end the run. With `stages`, the autopilot names the frames
// to write; otherwise only the last frame is.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "frontends/frame_limit_guard.h"
#include "frontends/frontend.h"
#include "frontends/png_capture.h"
#include "frontends/printable_excerpt.h"
#include "frontends/touch_feed.h"

namespace novixemu {
namespace {

// Why the run ends after the frame just shown; nullptr: it goes on.
const char* end_reason(const Chip& chip, const TouchStep& touch, FrameLimitGuard& frame_limit,
                       uint64_t frames) {
    if (touch.end)
        return "end of the touch input";
    if (const char* limit = frame_limit.reached(chip, frames, FrameLimitGuard::clock::now()))
        return limit;
    // A faulted coprocessor stays stopped unless the program resets it: the program has
    // FAULT_GRACE_FRAMES frames to inspect the chip and recover, then the run ends.
    const Chip::FaultState fault = chip.fault_state();
    if (fault.faulted && chip.frame_number() >= fault.since_frame + FAULT_GRACE_FRAMES)
        return "coprocessor fault";
    return nullptr;
}

// The end of a run on stderr: what failed, if anything, the summary, the files and the
// statistics, all from the one snapshot `s`.
void print_summary(const RunSettings& run, const char* reason, const StatisticsSnapshot& s,
                   uint64_t files, const std::string& failure) {
    if (!failure.empty()) {
        std::string script =
            run.touch_script_path.empty()
                ? std::string()
                : " (touch script \"" + printable_excerpt(run.touch_script_path) + "\")";
        std::fprintf(stderr, "novixemu: %s%s\n", failure.c_str(), script.c_str());
    }
    std::fprintf(stderr,
                 "novixemu: headless run ended (%s): %" PRIu64
                 " frames in %.2f s (%.2f frames/s), %" PRIu64 " swaps, %" PRIu64 " faults\n",
                 reason, s.frames, s.seconds, s.seconds > 0 ? double(s.frames) / s.seconds : 0.0,
                 s.swaps, s.faults);
    if (!run.capture_dir.empty()) {
        std::fprintf(stderr, "novixemu: %" PRIu64 " PNG files written to %s\n", files,
                     printable_excerpt(run.capture_dir).c_str());
    }
    if (run.print_stats)
        std::fprintf(stderr, "novixemu: statistics: %s\n", format_statistics(s).c_str());
}

}  // namespace

int run_headless(Chip& chip, const RunSettings& run, const std::atomic<bool>& interrupted) {
    using clock = std::chrono::steady_clock;
    auto started = clock::now();
    chip.set_touch(0, 0, false);
    TouchFeed feed(chip, run);
    feed.before_first_frame();

    uint64_t frames = 0;
    PngCaptureQueue capture;
    const char* reason = "interrupted";
    std::unique_ptr<Frame> last;
    uint64_t last_number = 0;
    bool last_written = false;
    auto write = [&](const Frame& f, uint64_t n, const std::string& stage = {}) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame-%06" PRIu64 ".png", n);
        std::string path = stage.empty()
                               ? run.capture_dir + name
                               : run.capture_dir + "/" + TouchFeed::stage_file_name(n, stage);
        return capture.queue(path, f);
    };

    FrameLimitGuard frame_limit(run.frame_limit, started);
    std::string failure;
    StatisticsSnapshot s;
    bool have_snapshot = false;
    while (!interrupted.load(std::memory_order_relaxed)) {
        if (!chip.wait_frame(std::chrono::milliseconds(20))) {
            if (const char* limit = frame_limit.reached(chip, frames, clock::now())) {
                reason = limit;
                break;
            }
            continue;
        }
        uint64_t n = chip.frame_number();
        ++frames;
        TouchStep touch = feed.after_frame();
        const char* end = end_reason(chip, touch, frame_limit, frames);
        if (touch.end)
            failure = touch.failure;
        if (end) {
            // Until the touch is given the display counts no further frame: these counts are
            // the frames shown.
            s = chip.statistics();
            have_snapshot = true;
        } else {
            // The display begins the next frame while this one is written.
            chip.touch_given();
        }
        bool written = false;
        if (capture_selected(run, n))
            written = write(chip.frame(), n);
        if (run.capture_selection == NOVIXEMU_CAPTURE_STAGES) {
            if (!last)
                last = std::make_unique<Frame>();
            *last = chip.frame();
        }
        if (run.capture_selection == NOVIXEMU_CAPTURE_STAGES && !touch.stage.empty() &&
            !run.capture_dir.empty())
            written = write(chip.frame(), n, touch.stage) || written;
        last_number = n;
        last_written = written;
        if (run.idle_callback)
            run.idle_callback();
        chip.release_frame();
        if (end) {
            reason = end;
            break;
        }
        // Files written after a failed one would leave a gap in the sequence: stop at once.
        if (capture.failed()) {
            reason = "a captured frame could not be written";
            break;
        }
    }
    if (last && !last_written)
        write(*last, last_number);
    capture.finish();
    if (capture.failed())
        std::fprintf(stderr, "novixemu: %s\n", capture.error().c_str());

    if (!have_snapshot)
        s = chip.statistics();
    // A frame the display drew after the loop's last turn was never shown.
    s.frames = frames;
    s.seconds = std::chrono::duration<double>(clock::now() - started).count();
    print_summary(run, reason, s, capture.files_written(), failure);
    if (capture.failed())
        return 3;
    // A run that faulted never ends with status 0, even when the program recovered.
    return chip.fault_state().faults > 0 || !failure.empty() ? 1 : 0;
}

}  // namespace novixemu
