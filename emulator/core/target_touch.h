// The calibration's handshake with the display: which target a displayed list shows, and the
// press the display saw on it.
//
// Contract
// - The coprocessor attaches a target to the list it hands over (attach(), before the swap
//   request); the display takes the attachment with the swap (on_swap()), so a target counts as
//   shown from the frame on which its list is displayed, and not a moment earlier. A swap with
//   nothing attached (the program's own) shows no target.
// - The display records every displayed frame's touch against the target shown (sample()): the
//   touch made while that frame was on screen, so the sample of the frame that first shows a
//   target already belongs to it. A finger that was down in the sample before (when the target
//   first showed) is ignored until it lifts; the first press that begins while the target is
//   shown is summed frame by frame and complete at its release.
//   Later presses on the same target change nothing.
// - The coprocessor reads the record (press()) whenever it runs: nothing depends on how soon
//   after a frame it does, so a press is never lost to a late coprocessor thread.
// - Sequence numbers count the targets of a run from 1; a new sequence starts a new record.
// - Threads: attach() and press() on the coprocessor, on_swap() and sample() on the display,
//   shown() from the front end; one mutex keeps them apart (a few calls a frame).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "core/chip_face.h"
#include "core/touch_panel.h"

namespace novixemu {

// The press on one target, in raw units.
struct TargetPress {
    uint32_t sequence = 0;  // the target it belongs to; 0: none shown yet
    bool pressed = false;   // a press that counts is down now
    bool complete = false;  // ... and has been released: the sums are final
    int64_t sum_x = 0, sum_y = 0;
    uint32_t samples = 0;  // frames the press lasted
};

class TargetTouchLog {
  public:
    void reset();

    // Coprocessor: the target of the list it is about to hand over; nullopt for none.
    void attach(std::optional<CalibrationTarget> target);
    // Display, when it takes a swap.
    void on_swap();
    // Display, once per displayed frame, with the panel's raw sample of that frame.
    void sample(const RawTouch& raw);

    std::optional<CalibrationTarget> shown() const;
    TargetPress press() const;

  private:
    mutable std::mutex mutex_;
    std::optional<CalibrationTarget> attached_, shown_;
    bool armed_ = false;         // the panel has been free since the target showed
    bool last_pressed_ = false;  // the last sample, target or not
    TargetPress press_;
};

}  // namespace novixemu
