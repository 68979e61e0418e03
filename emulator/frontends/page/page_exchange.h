// What the page's front end (on its worker) and the page's main thread (page.js) hand each other:
// the picture to present, the run's status, and the pointer and keys of the person.
//
// Contract
// - The memory is the WebAssembly module's shared memory, so both sides read and write the same
//   bytes; page.js reaches it only through the functions exported at the bottom of
//   page_exchange.cpp (named novixemu_page_*), never through fixed offsets.
// - One picture at a time: publish_picture() waits until page.js has presented the picture
//   before (it copies it onto the canvas at its next animation frame and reports its sequence
//   number back), then writes the new one and publishes it. page.js therefore never reads a
//   half-written picture, and every picture published is on the canvas for one animation frame.
// - The status that changes without a new picture (paused, the rate, a swap waiting) is made of
//   single words, each read and written whole.
// - Pointer positions are panel pixels (page.js divides by the scale); a position off the panel
//   with the button down is a finger that has left the glass.
// - Keys that act on the run are counted (pause, step, end, record, capture) or held
// (fast-forward); the
//   front end acts once for every count it has not seen.
#pragma once

#include <chrono>
#include <cstdint>

namespace novixemu::page {

// The front end's side.

struct PageStatus {
    uint64_t frame = 0;
    double frames_per_second = 0;
    uint64_t swaps = 0, faults = 0;
    bool paused = false, fast_forward = false, recording = false;
    // The program's next list is waiting for the display (a swap is pending).
    bool swap_pending = false;
    const char* stage = "";  // the autopilot's name for the frame, empty: none
};

// Publishes `rgba` (480 x 272 pixels, bytes R, G, B, A, rows top to bottom) with its status.
// Waits, in turns of `wait` for as long as it takes, until page.js has presented the picture
// before: a page that presents nothing (a hidden tab) holds the run, as a window's vsync does.
void publish_picture(const uint8_t* rgba, const PageStatus& status, std::chrono::milliseconds wait);
// True when page.js has presented the last picture published: publish_picture() would not wait.
bool previous_presented();
// Publishes the status that changes while the picture stays (paused, the rate, a swap waiting).
void publish_status(const PageStatus& status);

struct PointerSample {
    int32_t x = 0, y = 0;
    bool pressed = false;
    // A press came since the last sample (it may have been released again already).
    bool pressed_since = false;
    bool changed = false;  // anything since the last sample
};
PointerSample take_pointer();

// What the keys asked for, as counts since the run began (fast-forward: held now).
struct KeyRequests {
    uint32_t pause_toggles = 0, steps = 0, end_requests = 0, recording_toggles = 0;
    uint32_t captures = 0;  // frame captures asked for (the inspector's button)
    bool fast_forward = false;
};
KeyRequests key_requests();

// The run's scale (1..8, 0: the page chooses), for page.js; set before the first picture.
void set_requested_scale(uint32_t scale);
// Whether the pointer is the touch (not the autopilot, a script or none), for page.js.
void set_pointer_is_touch(bool pointer);

}  // namespace novixemu::page
