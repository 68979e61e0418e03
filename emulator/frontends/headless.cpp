// The headless front end: no window. It takes each displayed frame, writes the chosen ones as PNG
// files, calls the program's idle callback, and ends at the frame limit, on SIGINT/SIGTERM or
// after a coprocessor fault, with a summary on stderr.
//
// Touch input: the autopilot or a touch script (touch_feed.h), stepped once per displayed frame
// while the frame is held; either may end the run. With `stages`, the autopilot names the frames
// to write; otherwise only the last frame is.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "frontends/frontend.h"
#include "frontends/png_capture.h"
#include "frontends/touch_feed.h"
#include "platform/paths.h"

namespace novixemu {

int run_headless(Chip& chip, const RunSettings& run, const std::atomic<bool>& interrupted) {
    using clock = std::chrono::steady_clock;
    auto started = clock::now();
    chip.set_touch(0, 0, false);
    TouchFeed feed(chip, run);
    feed.before_first_frame();

    uint64_t frames = 0, files = 0;
    bool capture_error = false;
    const char* reason = "interrupted";
    std::unique_ptr<Frame> last;
    uint64_t last_number = 0;
    bool last_written = false;
    auto write = [&](const Frame& f, uint64_t n, const std::string& stage = {}) {
        char name[64];
        std::snprintf(name, sizeof name, "frame-%06" PRIu64 ".png", n);
        std::string path = platform::path_in_folder(
            run.capture_dir, stage.empty() ? name : TouchFeed::stage_file_name(n, stage));
        std::string error;
        if (write_frame_png(path, f, error)) {
            ++files;
            return true;
        }
        if (!capture_error)
            std::fprintf(stderr, "novixemu: cannot write a captured frame: %s\n", error.c_str());
        capture_error = true;
        return false;
    };

    while (!interrupted.load(std::memory_order_relaxed)) {
        if (!chip.wait_frame(std::chrono::milliseconds(20)))
            continue;
        uint64_t n = chip.frame_number();
        ++frames;
        bool written = false;
        if (capture_selected(run, n))
            written = write(chip.frame(), n);
        if (run.capture_selection == NOVIXEMU_CAPTURE_STAGES) {
            if (!last)
                last = std::make_unique<Frame>();
            *last = chip.frame();
        }
        TouchStep touch = feed.after_frame();
        if (run.capture_selection == NOVIXEMU_CAPTURE_STAGES && !touch.stage.empty() &&
            !run.capture_dir.empty())
            written = write(chip.frame(), n, touch.stage) || written;
        last_number = n;
        last_written = written;
        if (run.idle_callback)
            run.idle_callback();
        chip.release_frame();
        if (touch.end) {
            reason = "end of the touch input";
            break;
        }
        if (run.frame_limit && n >= run.frame_limit) {
            reason = "frame limit reached";
            break;
        }
        // A faulted coprocessor stays stopped, so the program can only wait for it forever: end
        // the run at the first frame that shows the state it stopped in.
        if (chip.faulted()) {
            reason = "coprocessor fault";
            break;
        }
    }
    if (last && !last_written)
        write(*last, last_number);

    double seconds = std::chrono::duration<double>(clock::now() - started).count();
    StatisticsSnapshot s = chip.statistics();
    std::fprintf(stderr,
                 "novixemu: headless run ended (%s): %" PRIu64
                 " frames in %.2f s (%.1f frames/s), "
                 "%" PRIu64 " swaps, %" PRIu64 " faults\n",
                 reason, frames, seconds, seconds > 0 ? double(frames) / seconds : 0.0, s.swaps,
                 s.faults);
    if (!run.capture_dir.empty()) {
        std::fprintf(stderr, "novixemu: %" PRIu64 " PNG files written to %s\n", files,
                     run.capture_dir.c_str());
    }
    if (run.print_stats)
        std::fprintf(stderr, "novixemu: statistics: %s\n", format_statistics(s).c_str());
    return chip.faulted() || s.faults ? 1 : 0;
}

}  // namespace novixemu
