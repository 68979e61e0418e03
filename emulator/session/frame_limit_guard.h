// The frame limit of a run whose display shows nothing.
//
// A frame limit counts displayed frames, and frames come only while the display is on: a program
// that faults before it programs the panel's timing, one that never starts (no entry callback) or
// one that switches the display off would keep the run going forever. So the limit also ends a
// run once the display has been off for as long as that many frames take at the default frame
// period, a wall-clock guard of the same length. While the display is on, its frames come at the
// programmed period by themselves (even without swaps), so they are the clock; and a display
// that is merely slow (a loaded machine, a sanitizer build) never ends a run early.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/chip_face.h"

namespace novixemu {

// The panel's nominal rate, 60 frames a second, for a display that has no programmed period.
inline constexpr std::chrono::nanoseconds DEFAULT_FRAME_PERIOD{16'666'667};

class FrameLimitGuard {
  public:
    using clock = std::chrono::steady_clock;

    // frame_limit 0: no limit, never reached.
    FrameLimitGuard(uint64_t frame_limit, clock::time_point started)
        : limit_(frame_limit), last_check_(started) {}

    // Called on every turn of the front end's loop, with the frames shown so far: why the run
    // ends, or nullptr while it goes on. Time the display has been off since the last call counts.
    const char* reached(const ChipFace& chip, uint64_t frames_shown, clock::time_point now);

    // The default frame periods the display has spent off so far, for other rules that count
    // frames and must not wait forever for a display that stays off.
    uint64_t dark_periods() const { return uint64_t(dark_ / DEFAULT_FRAME_PERIOD); }

  private:
    uint64_t limit_;
    clock::time_point last_check_;
    clock::duration dark_{0};
};

}  // namespace novixemu
