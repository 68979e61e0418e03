// CC_TOUCH_CALIBRATE: the coprocessor's touch calibration.
//
// Contract
// - The command shows the list built so far (the program's prompt) with an animated target dot
//   drawn after it, one target at a time at three fixed, non-collinear points near the corners
//   of the panel. For each target it waits for a press that began after the target appeared and
//   for its release, and averages the raw samples of every frame the press lasted.
// - It then solves the affine map from raw units to screen pixels exactly through the three
//   pairs and rounds its coefficients to 16.16. Three raw points that span no triangle (all taps
//   in one place, or on one line) are degenerate: the transform registers keep their value and
//   the result is 0. Otherwise the registers take the solution and the result is 1.
// - The target words are written after REG_LIST_FILL without moving it; the prompt itself is
//   never changed. The FIFO stays where it is until the command has finished.
// - Front ends learn which target is shown from CalibrationStatus (the autopilot and a touch
//   script's tap-target aim at it); it is safe to read from any thread.
// - Samples come one per shown frame, from the latest displayed frame: a press is seen up to a
//   frame late, which moves no average.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/frame_port.h"
#include "core/touch_panel.h"

namespace novixemu {

struct ScreenPoint {
    int32_t x = 0;  // pixels
    int32_t y = 0;
};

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

// The calibration target being shown, for the front ends.
struct CalibrationTarget {
    uint32_t sequence = 0;  // 1 for the first target the chip ever showed, then counting up
    uint32_t index = 0;     // 0..2 within its calibration
    ScreenPoint point;
};

// A target counts as shown from the frame that displays its list: the coprocessor names the
// target with the list it writes (show), and the display makes it the shown one when it takes
// that list's swap (list_displayed). A front end that asks while holding a frame so learns the
// target of that very frame, however late the coprocessor thread ran.
class CalibrationStatus {
  public:
    // The target on screen now; nullopt outside CC_TOUCH_CALIBRATE.
    std::optional<CalibrationTarget> target() const;
    void show(uint32_t index, ScreenPoint point);
    void list_displayed();
    void clear();

  private:
    // sequence << 32 | index << 18 | x << 9 | y; 0 while no target is shown.
    std::atomic<uint64_t> packed_{0};
    std::atomic<uint64_t> requested_{0};  // the same, for the list waiting for its swap
    uint32_t next_sequence_ = 1;          // the coprocessor's own
};

// One calibration as a sequence of frames, apart from the chip so that it can be stepped.
class CalibrationSession {
  public:
    // The words drawn after the prompt in the `frame`-th frame of the calibration: the target
    // dot inside a push and pop of the graphics state, then dl_list_end.
    std::vector<uint32_t> frame_words(uint32_t frame) const;

    // Takes the raw touch of a frame that showed the current target.
    void take_sample(const RawTouch& raw);

    bool finished() const { return target_ == 3; }
    uint32_t target_index() const { return target_; }
    // Valid once finished().
    std::optional<TouchTransform> solve() const;

  private:
    uint32_t target_ = 0;
    bool seen_release_ = false;  // a press counts only if it began while this target was shown
    bool pressed_ = false;
    uint32_t frames_shown_ = 0;
    int64_t sum_x_ = 0, sum_y_ = 0;
    uint32_t samples_ = 0;
    std::array<RawMean, 3> means_{};
};

// CC_TOUCH_CALIBRATE on the coprocessor, stepped until Finished; then result() and, when it is
// 1, transform() are what the chip writes into the command's result word and the transform
// registers. The next step() after Finished begins a new calibration.
class CalibrationRoutine {
  public:
    RoutineStep step(FramePort& port);
    void reset();

    uint32_t result() const { return solved_ ? 1u : 0u; }
    TouchTransform transform() const { return solved_.value_or(TouchTransform{}); }
    const CalibrationStatus& status() const { return status_; }
    CalibrationStatus& status() { return status_; }

  private:
    bool running_ = false;
    CalibrationSession session_;
    uint32_t at_ = 0;  // byte offset of the target words in MEM_DISPLAY_LIST
    uint32_t frame_of_target_ = 0;
    uint32_t shown_index_ = 0;
    std::optional<TouchTransform> solved_;
    CalibrationStatus status_;
};

}  // namespace novixemu
