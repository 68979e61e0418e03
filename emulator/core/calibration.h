// CC_TOUCH_CALIBRATE: the coprocessor's touch calibration.
//
// Contract
// - The command shows the list built so far (the program's prompt) with an animated target dot
//   drawn after it, one target at a time at three fixed, non-collinear points near the corners
//   of the panel. For each target it waits for a press that began while the target was shown
//   and for its release, and averages the raw samples of every frame the press lasted.
// - It then solves the affine map from raw units to screen pixels exactly through the three
//   pairs and rounds its coefficients to 16.16. Three raw points that span no triangle (all taps
//   in one place, or on one line) are degenerate: the transform registers keep their value and
//   the result is 0. Otherwise the registers take the solution and the result is 1.
// - The target words are written after REG_LIST_FILL without moving it; the prompt itself is
//   never changed. The FIFO stays where it is until the command has finished.
// - Each target's list goes to the display with the target attached (target_touch.h): the
//   display records the press on it frame by frame, and front ends learn from it which target is
//   on screen (the autopilot and a touch script's tap-target aim at it). The routine only reads
//   that record, so how late the coprocessor runs changes nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/frame_port.h"
#include "core/touch_panel.h"

namespace novixemu {

// A raw point as the mean of several samples: raw units, fractional.
struct RawMean {
    double x = 0;
    double y = 0;
};

// The targets, in the order they are shown: top left, top right, bottom left, each 10% of the
// panel in from its edges.
inline constexpr std::array<ScreenPoint, 3> CALIBRATION_TARGETS = {
    ScreenPoint{48, 34}, ScreenPoint{432, 34}, ScreenPoint{48, 238}};

// The transform that maps each raw mean onto its screen point, or nullopt when the raw points
// are degenerate or the solution does not fit the 16.16 registers.
std::optional<TouchTransform> solve_touch_transform(const std::array<ScreenPoint, 3>& screen,
                                                    const std::array<RawMean, 3>& raw);

// One calibration as a sequence of frames, apart from the chip so that it can be stepped.
class CalibrationSession {
  public:
    // The words drawn after the prompt in the `frame`-th frame of the calibration: the target
    // dot inside a push and pop of the graphics state, then dl_list_end.
    std::vector<uint32_t> frame_words(uint32_t frame) const;

    // Takes what the display recorded against the current target: a complete press gives the
    // target its mean and moves on to the next.
    void take_press(const TargetPress& press);

    bool finished() const { return target_ == 3; }
    uint32_t target_index() const { return target_; }
    // Valid once finished().
    std::optional<TouchTransform> solve() const;
    const std::array<RawMean, 3>& means() const { return means_; }

  private:
    uint32_t target_ = 0;
    bool pressed_ = false;  // the dot lights up while a press that counts is down
    std::array<RawMean, 3> means_{};
};

// CC_TOUCH_CALIBRATE on the coprocessor, stepped until Finished; then result() and, when it is
// 1, transform() are what the chip writes into the command's result word and the transform
// registers. The next step() after Finished begins a new calibration.
class CalibrationRoutine {
  public:
    RoutineStep step(FramePort& port);
    void reset();
    // REG_COPRO_RESET during a calibration: it stops where it is; target numbers go on counting.
    void abandon() { running_ = false; }

    uint32_t result() const { return solved_ ? 1u : 0u; }
    TouchTransform transform() const { return solved_.value_or(TouchTransform{}); }
    // The mean raw point each target took, for the trace; valid once Finished.
    const std::array<RawMean, 3>& means() const { return session_.means(); }

  private:
    bool running_ = false;
    CalibrationSession session_;
    uint32_t at_ = 0;  // byte offset of the target words in MEM_DISPLAY_LIST
    uint32_t frame_of_target_ = 0;
    uint32_t shown_index_ = 0;
    uint32_t sequence_ = 0;       // the target shown, as the display knows it
    uint32_t next_sequence_ = 1;  // counts the targets of a run
    std::optional<TouchTransform> solved_;
};

}  // namespace novixemu
