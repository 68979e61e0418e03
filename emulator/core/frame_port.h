// What the coprocessor's long-running commands (CC_TOUCH_CALIBRATE, CC_PLAY_LOGO) need from the
// chip: write display-list memory, have the display show it, and learn what the touch panel
// measured.
//
// Contract
// - Used on the coprocessor thread only, from a routine's step(). A routine never waits: it
//   returns Waiting while a swap it requested is not yet complete and is stepped again once the
//   display has completed its frame, so each shown list is one displayed frame and frame counts are
//   the animation clock at any speed.
// - Offsets and lengths are bytes of MEM_DISPLAY_LIST (0..8191); words are stored little-endian.
// - attach_target() names the calibration target of the list the next request_swap() hands
//   over; target_press() is what the display recorded against the target shown (target_touch.h).
#pragma once

#include <cstdint>
#include <span>

#include "core/target_touch.h"

namespace novixemu {

class FramePort {
  public:
    virtual ~FramePort() = default;

    // A swap requested whose frame the display has not completed yet.
    virtual bool swap_incomplete() const = 0;
    // As CC_LIST_SWAP: the display shows MEM_DISPLAY_LIST from its next frame on.
    virtual void request_swap() = 0;
    // REG_LIST_FILL: bytes of the list the coprocessor has built so far.
    virtual uint32_t list_fill() const = 0;
    virtual void set_list_fill(uint32_t bytes) = 0;
    virtual void write_list(uint32_t byte_offset, std::span<const uint32_t> words) = 0;
    virtual void attach_target(std::optional<CalibrationTarget> target) = 0;
    virtual TargetPress target_press() const = 0;
};

enum class RoutineStep : uint8_t {
    Waiting,   // a list is shown; step again when the display has taken it
    Finished,  // the command is complete
};

}  // namespace novixemu
