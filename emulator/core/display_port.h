// What the coprocessor asks of the display: whether the last swap's frame is complete and the
// display has copied its list, requesting a swap (now, or once the frame of the last one is
// complete), the frames displayed, and the calibration target shown with a list (target_touch.h).
// The chip implements it over the display (chip.h); a test gives the coprocessor's routines a fake
// (frame_port.h).
//
// Contract
// - Called on the coprocessor thread.
// - defer_swap_request(): CC_LIST_SWAP while the last swap's frame is not complete. True: the
//   display will make the request itself as it completes that frame, and swap_deferred() stays
//   true until it has. False: nothing is pending any more (request it now), or the chip settles
//   (a traced run), where how far the display has come must not change what the program sees.
#pragma once

#include <cstdint>
#include <optional>

#include "core/frame_record.h"
#include "core/target_touch.h"

namespace novixemu {

class DisplayPort {
  public:
    // A swap requested whose frame the display has not completed yet (Display::swap_incomplete):
    // what the next CC_LIST_SWAP and the routines that show a list a frame wait for.
    virtual bool swap_incomplete() const = 0;
    // As CC_LIST_SWAP: the display shows MEM_DISPLAY_LIST from its next frame on.
    virtual void request_swap() = 0;
    // The same for a list of the calibration or the logo, which the program does not wait on.
    virtual void request_routine_swap() = 0;
    // A swap requested whose list the display has not copied yet: until it has, display-list
    // memory must keep the list as it was requested.
    virtual bool list_untaken() = 0;
    virtual bool defer_swap_request() = 0;
    // After a CC_LIST_SWAP request: true while a chip that settles (a traced run, fast speed,
    // the display on and still drawing) has that swap's frame to complete; the coprocessor waits
    // and is woken when it completes (or the display stops or its timing changes).
    virtual bool hold_after_swap() const = 0;
    virtual bool swap_deferred() = 0;
    virtual void cancel_deferred_swap() = 0;
    virtual uint64_t displayed_frames() const = 0;
    // The calibration target of the list the next request hands over; nullopt: none.
    virtual void attach_target(std::optional<CalibrationTarget> target) = 0;
    // What the display recorded against the target shown.
    virtual TargetPress target_press() const = 0;
    // A fault: the record of the frame on the panel now (Display::record_shown_frame), drawn
    // again on this thread when it was not recorded; nullopt when no frame has been shown.
    virtual std::optional<FrameRecord> record_shown_frame() = 0;

  protected:
    ~DisplayPort() = default;
};

}  // namespace novixemu
