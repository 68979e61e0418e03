// What the page's front end (on its worker) and the page's main thread (page.js) hand each other:
// the picture to present, the frame's status, and the pointer and keys of the person.
//
// Contract
// - The memory is the WebAssembly module's shared memory, so both sides read and write the same
//   bytes; page.js reaches it only through the functions exported at the bottom of
//   page_exchange.cpp (named novixemu_page_*), never through fixed offsets.
// - One picture at a time: the front end writes it and publishes its sequence number; page.js
//   copies it onto the canvas at its next animation frame and reports the number back. The front
//   end writes the next picture only after that, so page.js never reads a half-written one.
// - Pointer positions are panel pixels (page.js divides by the scale); a position off the panel
//   with the button down is a finger that has left the glass.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "render/renderer.h"

namespace novixemu::page {

// The front end's side.

// Converts `frame` to the canvas's RGBA bytes and publishes it with its number, the autopilot's
// stage name for it (empty: none) and the run's counters.
void publish_picture(const Frame& frame, uint64_t frame_number, const std::string& stage,
                     double frames_per_second, uint64_t swaps, uint64_t faults);
// True once page.js has presented the last picture published, within `timeout`.
bool wait_presented(std::chrono::milliseconds timeout);

struct PointerSample {
    int32_t x = 0, y = 0;
    bool pressed = false;
    // A press and release that both came since the last sample: hold the touch for one frame.
    bool tapped = false;
};
PointerSample take_pointer();

// Pause and single-frame step, as the keys set them.
bool paused();
// True (once per request) when a single step was asked for while paused.
bool take_step();

// The run's scale (1..8, 0: the page chooses), for page.js; set before the first picture.
void set_requested_scale(uint32_t scale);
// Whether the pointer is the touch (not the autopilot, a script or none).
void set_pointer_is_touch(bool pointer);

}  // namespace novixemu::page
