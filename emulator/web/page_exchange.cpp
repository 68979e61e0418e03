#include "web/page_exchange.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstring>
#include <thread>

namespace novixemu::page {
namespace {

constexpr size_t PICTURE_BYTES = size_t(PANEL_WIDTH) * PANEL_HEIGHT * 4;
constexpr size_t STAGE_CAPACITY = 40;

// The picture page.js puts on the canvas: R, G, B, A bytes, rows top to bottom.
alignas(16) std::array<uint8_t, PICTURE_BYTES> picture;
// What came with the picture; written before `published`, read by page.js after it.
struct PictureStatus {
    double frame_number = 0;
    double frames_per_second = 0;
    double swaps = 0;
    double faults = 0;
    char stage[STAGE_CAPACITY] = {};
} status;
std::atomic<uint32_t> published{0};
std::atomic<uint32_t> presented{0};

std::atomic<int32_t> pointer_x{0}, pointer_y{0};
std::atomic<bool> pointer_down{false};
// Counts presses, so that a press and its release between two frames are not lost.
std::atomic<uint32_t> pointer_presses{0};
uint32_t presses_seen = 0;  // front end only

std::atomic<bool> pause_requested{false};
std::atomic<uint32_t> steps_requested{0};
uint32_t steps_taken = 0;  // front end only

std::atomic<uint32_t> requested_scale{0};
std::atomic<bool> pointer_is_touch{true};

}  // namespace

void publish_picture(const Frame& frame, uint64_t frame_number, const std::string& stage,
                     double frames_per_second, uint64_t swaps, uint64_t faults) {
    // The panel's 0x00RRGGBB words as the canvas's bytes R, G, B, 255.
    for (size_t i = 0; i < frame.rgb.size(); ++i) {
        const uint32_t rgb = frame.rgb[i];
        picture[4 * i + 0] = uint8_t(rgb >> 16);
        picture[4 * i + 1] = uint8_t(rgb >> 8);
        picture[4 * i + 2] = uint8_t(rgb);
        picture[4 * i + 3] = 0xFF;
    }
    status.frame_number = double(frame_number);
    status.frames_per_second = frames_per_second;
    status.swaps = double(swaps);
    status.faults = double(faults);
    std::snprintf(status.stage, sizeof status.stage, "%s", stage.c_str());
    published.fetch_add(1, std::memory_order_release);
}

bool wait_presented(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    const uint32_t wanted = published.load(std::memory_order_relaxed);
    while (presented.load(std::memory_order_acquire) != wanted) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        // The page presents at its animation frames, 16 ms apart: a short sleep is soon enough.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

PointerSample take_pointer() {
    PointerSample s;
    const uint32_t presses = pointer_presses.load(std::memory_order_acquire);
    s.x = pointer_x.load(std::memory_order_relaxed);
    s.y = pointer_y.load(std::memory_order_relaxed);
    s.pressed = pointer_down.load(std::memory_order_relaxed);
    s.tapped = presses != presses_seen && !s.pressed;
    presses_seen = presses;
    return s;
}

bool paused() {
    return pause_requested.load(std::memory_order_relaxed);
}

bool take_step() {
    const uint32_t requested = steps_requested.load(std::memory_order_relaxed);
    if (requested == steps_taken)
        return false;
    steps_taken = requested;
    return true;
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
EMSCRIPTEN_KEEPALIVE void novixemu_page_presented(uint32_t sequence) {
    presented.store(sequence, std::memory_order_release);
}
EMSCRIPTEN_KEEPALIVE double novixemu_page_frame_number() {
    return status.frame_number;
}
EMSCRIPTEN_KEEPALIVE double novixemu_page_frames_per_second() {
    return status.frames_per_second;
}
EMSCRIPTEN_KEEPALIVE double novixemu_page_swaps() {
    return status.swaps;
}
EMSCRIPTEN_KEEPALIVE double novixemu_page_faults() {
    return status.faults;
}
EMSCRIPTEN_KEEPALIVE const char* novixemu_page_stage() {
    return status.stage;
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
    const bool was_down = pointer_down.exchange(pressed != 0, std::memory_order_relaxed);
    if (pressed && !was_down)
        pointer_presses.fetch_add(1, std::memory_order_release);
}
EMSCRIPTEN_KEEPALIVE void novixemu_page_pause(int pause) {
    pause_requested.store(pause != 0, std::memory_order_relaxed);
}
EMSCRIPTEN_KEEPALIVE void novixemu_page_step() {
    steps_requested.fetch_add(1, std::memory_order_relaxed);
}

}  // extern "C"
