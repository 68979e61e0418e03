// The autopilot: a touch source that plays a program through like a patient user.
//
// What it does, frame by frame:
// 1. Whenever CC_TOUCH_CALIBRATE shows a target it has not tapped, it waits TARGET_DWELL frames
//    (the dot animates), then presses on the target for TAP_HOLD frames and releases.
// 2. When a shown frame has a tagged object and no calibration is running, it waits SETTLE
//    frames, then presses the centre of the largest tagged object (the bounding box of its most
//    frequent tag) for BUTTON_HOLD frames and releases.
// 3. When the tagged object has gone (or after LEAVE_TIMEOUT frames), it waits SETTLE frames, then
//    sweeps a touch along the middle row of the panel, pausing at SWEEP_STOPS, releases, waits
//    SETTLE frames and ends the run.
// It gives up waiting for a target or a tagged object after WAIT_TIMEOUT frames, says so on
// stderr once, and ends.
//
// Stage names for the `stages` capture selection: calibration-1..3 (each target, as it is
// tapped), logo (the finished logo), title (the tagged screen before the press),
// button-pressed, gauges-xNNN (each sweep stop, NNN the touch's x), last.
#pragma once

#include <array>
#include <cstdint>

#include "session/touch/touch_driver.h"

namespace novixemu {

class Autopilot final : public TouchDriver {
  public:
    static constexpr uint32_t TARGET_DWELL = 12;
    static constexpr uint32_t TAP_HOLD = 6;
    static constexpr uint32_t SETTLE = 30;
    static constexpr uint32_t BUTTON_HOLD = 12;
    static constexpr uint32_t LEAVE_TIMEOUT = 600;
    static constexpr uint32_t WAIT_TIMEOUT = 3600;
    static constexpr int32_t SWEEP_Y = 136;
    static constexpr int32_t SWEEP_STEP = 4;  // pixels a frame
    static constexpr uint32_t SWEEP_PAUSE = 24;
    static constexpr std::array<int32_t, 5> SWEEP_STOPS = {24, 130, 240, 350, 456};

    TouchStep step(uint64_t next_frame, const ShownFrame* shown) override;

    // The centre of the largest tagged object in a frame's tag buffer, or nullopt if no pixel
    // carries a tag.
    static std::optional<ScreenPoint> tagged_object_centre(const Frame& frame);

  private:
    enum class Phase : uint8_t { Watch, Tapping, Settling, Pressing, Leaving, Sweeping, Finishing };

    TouchStep watch(uint64_t next_frame, const ShownFrame& shown);
    void give_up(const char* what);

    Phase phase_ = Phase::Watch;
    ScreenTouch touch_;
    uint64_t phase_start_ = 0;  // frame the current phase began
    uint64_t waiting_since_ = 0;
    uint32_t last_tapped_sequence_ = 0;
    uint32_t taps_ = 0;
    uint64_t target_seen_frame_ = 0;
    uint32_t target_seen_sequence_ = 0;
    bool logo_seen_ = false;
    bool logo_captured_ = false;
    bool title_done_ = false;
    size_t sweep_stop_ = 0;
    uint64_t pause_until_ = 0;
    bool gave_up_ = false;
};

}  // namespace novixemu
