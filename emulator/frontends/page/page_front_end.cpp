#include "frontends/page/page_front_end.h"

#include <chrono>

#include "frontends/page/page_exchange.h"

namespace novixemu {
namespace {

// How long one wait for page.js lasts before the wait begins again: long enough for a page that
// is busy for a moment.
constexpr std::chrono::milliseconds PRESENT_WAIT{100};

bool on_panel(const page::PointerSample& p) {
    return p.x >= 0 && p.y >= 0 && p.x < PANEL_WIDTH && p.y < PANEL_HEIGHT;
}

}  // namespace

std::unique_ptr<FrontEnd> open_page(const FrontEndRequest& request, std::string&) {
    return std::make_unique<PageFrontEnd>(request);
}

PageFrontEnd::PageFrontEnd(const FrontEndRequest& request) {
    page::set_requested_scale(request.scale);
    page::set_pointer_is_touch(request.person_touches);
}

void PageFrontEnd::poll_input(RunControls& controls) {
    poll_pointer(controls);
    const page::KeyRequests keys = page::key_requests();
    for (; pause_toggles_seen_ != keys.pause_toggles; ++pause_toggles_seen_)
        controls.toggle_pause();
    for (; steps_seen_ != keys.steps; ++steps_seen_)
        controls.step_one_frame();
    for (; recording_toggles_seen_ != keys.recording_toggles; ++recording_toggles_seen_)
        controls.toggle_recording();
    for (; captures_seen_ != keys.captures; ++captures_seen_)
        controls.capture_frame();
    if (keys.fast_forward != fast_forward_) {
        fast_forward_ = keys.fast_forward;
        controls.set_fast_forward(fast_forward_);
    }
    if (end_requests_seen_ != keys.end_requests) {
        end_requests_seen_ = keys.end_requests;
        controls.end_run();
    }
}

// The run loop ignores the touch when the pointer is not the run's touch source.
void PageFrontEnd::poll_pointer(RunControls& controls) {
    const page::PointerSample p = page::take_pointer();
    if (!p.changed)
        return;
    if (p.pressed_since && !p.pressed && on_panel(p)) {
        // Pressed and released since the last poll: the run loop holds the release until a
        // frame has sampled the press.
        controls.touch(p.x, p.y, true);
        controls.touch(p.x, p.y, false);
        touching_ = false;
        return;
    }
    // Off the panel the finger has left the glass.
    const bool pressed = p.pressed && on_panel(p);
    if (pressed || touching_)
        controls.touch(p.x, p.y, pressed);
    touching_ = pressed;
}

void PageFrontEnd::take_picture(const uint32_t* rgb) {
    // The panel's 0x00RRGGBB words as the canvas's bytes R, G, B, 255.
    for (size_t i = 0; i < size_t(PANEL_WIDTH) * PANEL_HEIGHT; ++i) {
        rgba_[4 * i + 0] = uint8_t(rgb[i] >> 16);
        rgba_[4 * i + 1] = uint8_t(rgb[i] >> 8);
        rgba_[4 * i + 2] = uint8_t(rgb[i]);
        rgba_[4 * i + 3] = 0xFF;
    }
    new_picture_ = true;
}

void PageFrontEnd::present(const RunStatus& status) {
    const page::PageStatus shown{
        status.frame,  status.frames_per_second, status.swaps,     status.faults,
        status.paused, status.fast_forward,      status.recording, status.swap_pending,
        status.stage};
    // Fast-forwarding, frames come faster than the page presents them: a picture that would
    // have to wait for the page is left for a later one, and the run goes on.
    if (!new_picture_ || (status.fast_forward && !page::previous_presented())) {
        page::publish_status(shown);
        return;
    }
    new_picture_ = false;
    page::publish_picture(rgba_.data(), shown, PRESENT_WAIT);
}

}  // namespace novixemu
