/*
 * Passes pictures, status and input between two threads through shared variables, without a lock.
 * A picture goes out when publish_picture() fills the buffer and raises `published`; the page's
 * side draws it and stores that count in `presented`, which lets the next copy begin. Input
 * travels the other way: the exported functions store the pointer's state and raise counters,
 * which take_pointer() and key_requests() read. Counters are tested for being different, not
 * larger, so wrapping past 32 bits does no harm.
 */
#include "frontends/page/page_exchange.h"

#include <emscripten/emscripten.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace novixemu::page {
namespace {

// 522,240 bytes; publish_picture() copies exactly this many, so its source must hold them all.
constexpr size_t PICTURE_BYTES = size_t(480) * 272 * 4;
// Room for 39 characters and the NUL; snprintf cuts a longer name.
constexpr size_t STAGE_CAPACITY = 40;

// The picture page.js puts on the canvas.
alignas(16) std::array<uint8_t, PICTURE_BYTES> picture;
// Written with the picture, before `published`; read by page.js after it sees the new number and
// before it reports it presented, so never while it is being written.
char stage[STAGE_CAPACITY] = {};
std::atomic<double> frame_number{0};
// The buffer may be written only while this equals `presented`. Both start at 0, so the first
// picture does not wait.
std::atomic<uint32_t> published{0};  // pictures published
std::atomic<uint32_t> presented{0};  // the last of them page.js has put on the canvas

// Status that changes while a picture stays up. Numbers are doubles, which JavaScript reads
// exactly up to 2^53.
std::atomic<double> frames_per_second{0}, swaps{0}, faults{0};
std::atomic<bool> paused{false}, fast_forward{false}, recording{false}, swap_pending{false};

std::atomic<int32_t> pointer_x{0}, pointer_y{0};
std::atomic<bool> pointer_down{false};
// Counted, so that a press and its release between two samples are not lost.
std::atomic<uint32_t> pointer_presses{0}, pointer_events{0};
// Plain integers, because only take_pointer() touches them and it must stay on one thread.
uint32_t presses_seen = 0, events_seen = 0;  // front end only

std::atomic<uint32_t> pause_toggles{0}, steps{0}, end_requests{0}, recording_toggles{0},
    captures{0};
std::atomic<bool> fast_forward_held{false};

std::atomic<uint32_t> requested_scale{0};
std::atomic<bool> pointer_is_touch{true};

}  // namespace

void publish_picture(const uint8_t* rgba, const PageStatus& s, std::chrono::milliseconds wait) {
    const uint32_t before = published.load(std::memory_order_relaxed);
    // The acquire pairs with the release in novixemu_page_presented(): the page's reads of the old
    // picture are over before the copy below overwrites it.
    for (auto until = std::chrono::steady_clock::now() + wait;
         presented.load(std::memory_order_acquire) != before;) {
        // The page presents at its animation frames, 16 ms apart: a short sleep is soon enough.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        // A passed deadline only moves on by another `wait`; the loop ends when the counts match,
        // not by time.
        if (std::chrono::steady_clock::now() >= until)
            until += wait;
    }
    std::memcpy(picture.data(), rgba, PICTURE_BYTES);
    std::snprintf(stage, sizeof stage, "%s", s.stage);
    frame_number.store(double(s.frame), std::memory_order_relaxed);
    publish_status(s);
    // Stored last, with release: whoever reads the new count with acquire also sees the picture,
    // stage, frame number and status written above. A plain load and store are enough to count,
    // since one thread publishes.
    published.store(before + 1, std::memory_order_release);
}

// `published` can be read relaxed because the thread that asks is the one that writes it.
bool previous_presented() {
    return presented.load(std::memory_order_acquire) == published.load(std::memory_order_relaxed);
}

// Each value is stored on its own, so a reader may catch some new values beside old ones.
void publish_status(const PageStatus& s) {
    frames_per_second.store(s.frames_per_second, std::memory_order_relaxed);
    swaps.store(double(s.swaps), std::memory_order_relaxed);
    faults.store(double(s.faults), std::memory_order_relaxed);
    paused.store(s.paused, std::memory_order_relaxed);
    fast_forward.store(s.fast_forward, std::memory_order_relaxed);
    recording.store(s.recording, std::memory_order_relaxed);
    swap_pending.store(s.swap_pending, std::memory_order_relaxed);
}

// Taking a sample uses it up: a second call with no event between has `changed` and
// `pressed_since` false.
PointerSample take_pointer() {
    PointerSample s;
    // Read first, with acquire, so that the position and button of every event counted here are
    // visible below. An event that arrives during the reads raises the count again, and the next
    // sample reports it.
    const uint32_t events = pointer_events.load(std::memory_order_acquire);
    const uint32_t presses = pointer_presses.load(std::memory_order_relaxed);
    s.x = pointer_x.load(std::memory_order_relaxed);
    s.y = pointer_y.load(std::memory_order_relaxed);
    s.pressed = pointer_down.load(std::memory_order_relaxed);
    // A quick tap between samples takes the presses from 4 to 5 and leaves the button up:
    // `pressed` is false, yet this is true.
    s.pressed_since = presses != presses_seen;
    s.changed = events != events_seen;
    presses_seen = presses;
    events_seen = events;
    return s;
}

// Returns running totals and resets nothing; the caller keeps its own seen counts and acts on the
// difference.
KeyRequests key_requests() {
    return {pause_toggles.load(std::memory_order_relaxed),
            steps.load(std::memory_order_relaxed),
            end_requests.load(std::memory_order_relaxed),
            recording_toggles.load(std::memory_order_relaxed),
            captures.load(std::memory_order_relaxed),
            fast_forward_held.load(std::memory_order_relaxed)};
}

void set_requested_scale(uint32_t scale) {
    requested_scale.store(scale, std::memory_order_relaxed);
}

void set_pointer_is_touch(bool pointer) {
    pointer_is_touch.store(pointer, std::memory_order_relaxed);
}

}  // namespace novixemu::page

// Called by page.js on the page's main thread. None of them blocks: the main thread must not.
using namespace novixemu::page;
extern "C" {

EMSCRIPTEN_KEEPALIVE uint8_t* novixemu_page_picture() {
    return picture.data();
}
EMSCRIPTEN_KEEPALIVE uint32_t novixemu_page_published() {
    return published.load(std::memory_order_acquire);
}
// `sequence` must be the number read from novixemu_page_published(); while it differs from the
// latest one, publish_picture() keeps waiting.
EMSCRIPTEN_KEEPALIVE void novixemu_page_presented(uint32_t sequence) {
    presented.store(sequence, std::memory_order_release);
}
EMSCRIPTEN_KEEPALIVE double novixemu_page_frame_number() {
    return frame_number.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE const char* novixemu_page_stage() {
    return stage;
}
EMSCRIPTEN_KEEPALIVE double novixemu_page_frames_per_second() {
    return frames_per_second.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE double novixemu_page_swaps() {
    return swaps.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE double novixemu_page_faults() {
    return faults.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE int novixemu_page_paused() {
    return paused.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE int novixemu_page_fast_forward() {
    return fast_forward.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE int novixemu_page_recording() {
    return recording.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE int novixemu_page_swap_pending() {
    return swap_pending.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE uint32_t novixemu_page_scale() {
    return requested_scale.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE int novixemu_page_pointer_is_touch() {
    return pointer_is_touch.load(std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE void novixemu_page_pointer(int32_t x, int32_t y, int pressed) {
    pointer_x.store(x, std::memory_order_relaxed);
    pointer_y.store(y, std::memory_order_relaxed);
    // The exchange yields the previous state, so moving with the button held is no new press:
    // down, move, move, up makes one press and four events.
    const bool was_down = pointer_down.exchange(pressed != 0, std::memory_order_relaxed);
    if (pressed && !was_down)
        pointer_presses.fetch_add(1, std::memory_order_relaxed);
    // Raised after the other stores, with release, to pair with the acquire in take_pointer().
    pointer_events.fetch_add(1, std::memory_order_release);
}
EMSCRIPTEN_KEEPALIVE void novixemu_page_toggle_pause() {
    pause_toggles.fetch_add(1, std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE void novixemu_page_step() {
    steps.fetch_add(1, std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE void novixemu_page_fast_forward_held(int held) {
    fast_forward_held.store(held != 0, std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE void novixemu_page_end_run() {
    end_requests.fetch_add(1, std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE void novixemu_page_toggle_recording() {
    recording_toggles.fetch_add(1, std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE void novixemu_page_capture() {
    captures.fetch_add(1, std::memory_order_relaxed);
}

}  // extern "C"
