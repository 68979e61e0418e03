// The browser front end: the page's canvas shows the panel, the pointer is the touch. It is this
// build's window: `auto` and `window` both run it, on the worker that runs main().
//
// Every displayed frame is presented once: the front end holds the chip's frame until the page
// has put it on the canvas (at its next animation frame), as the window holds it until vsync.
// The display therefore never runs ahead of what a person sees, and the autopilot's stages are
// each on the canvas for one animation frame.
//
// The pointer is sampled once per displayed frame; a press and release quicker than a frame is
// held down for one whole frame so that the panel sees it, as in the window.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <thread>

#include "frontends/frontend.h"
#include "frontends/touch_feed.h"
#include "web/page_exchange.h"

namespace novixemu {
namespace {

// Long enough for a page that is busy for a while; a hidden tab presents nothing, and then the
// front end waits here in turns, ready to end the run on a signal.
constexpr std::chrono::milliseconds PRESENT_WAIT{50};

class PointerTouch {
  public:
    explicit PointerTouch(Chip& chip) : chip_(chip) {}

    // Applies the pointer as the touch of the next frame.
    void after_frame() {
        page::PointerSample p = page::take_pointer();
        const bool on_panel = p.x >= 0 && p.y >= 0 && p.x < PANEL_WIDTH && p.y < PANEL_HEIGHT;
        bool pressed = (p.pressed || p.tapped) && on_panel;
        if (held_for_tap_) {
            // The tap's one frame has been sampled: now the release.
            held_for_tap_ = false;
            pressed = p.pressed && on_panel;
        } else if (p.tapped) {
            held_for_tap_ = true;
        }
        chip_.set_touch(p.x, p.y, pressed);
    }

  private:
    Chip& chip_;
    bool held_for_tap_ = false;
};

// Returns once the page has presented the picture and, while paused, a step has been asked for.
void wait_until_shown(const std::atomic<bool>& interrupted) {
    while (!interrupted.load(std::memory_order_relaxed)) {
        if (!page::wait_presented(PRESENT_WAIT))
            continue;
        if (!page::paused() || page::take_step())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

bool window_available(std::string*) {
    return true;
}

int run_window(Chip& chip, const RunSettings& run, bool, const std::atomic<bool>& interrupted) {
    using clock = std::chrono::steady_clock;
    page::set_requested_scale(run.scale);
    const bool pointer = run.touch_source == NOVIXEMU_TOUCH_MOUSE;
    page::set_pointer_is_touch(pointer);

    chip.set_touch(0, 0, false);
    TouchFeed feed(chip, run);
    feed.before_first_frame();
    PointerTouch pointer_touch(chip);

    const auto started = clock::now();
    auto rate_since = started;
    uint64_t rate_frames = 0, frames = 0;
    double rate = 0;
    const char* reason = "interrupted";
    while (!interrupted.load(std::memory_order_relaxed)) {
        if (!chip.wait_frame(std::chrono::milliseconds(20)))
            continue;
        const uint64_t n = chip.frame_number();
        ++frames;
        ++rate_frames;
        const auto now = clock::now();
        if (now - rate_since >= std::chrono::milliseconds(500)) {
            rate = double(rate_frames) / std::chrono::duration<double>(now - rate_since).count();
            rate_since = now;
            rate_frames = 0;
        }
        TouchStep step = feed.after_frame();
        const StatisticsSnapshot s = chip.statistics();
        page::publish_picture(chip.frame(), n, step.stage, rate, s.swaps, s.faults);
        if (pointer)
            pointer_touch.after_frame();
        if (run.idle_callback)
            run.idle_callback();
        wait_until_shown(interrupted);
        chip.release_frame();
        if (step.end) {
            reason = "end of the touch input";
            break;
        }
        if (run.frame_limit && n >= run.frame_limit) {
            reason = "frame limit reached";
            break;
        }
    }

    if (run.print_stats) {
        const double seconds = std::chrono::duration<double>(clock::now() - started).count();
        std::fprintf(stderr, "novixemu: page run ended (%s): %" PRIu64 " frames in %.2f s\n",
                     reason, frames, seconds);
        std::fprintf(stderr, "novixemu: statistics: %s\n",
                     format_statistics(chip.statistics()).c_str());
    }
    return 0;
}

}  // namespace novixemu
