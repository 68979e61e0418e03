// A source of touches that is not a person: a touch script or the autopilot.
//
// Contract
// - The front end calls step() once before each displayed frame, on its own thread, with the
//   number of the frame about to be shown (the first frame of a run is 1, as in capture frame
//   numbers) and what the last frame showed (nullptr before the first). The touch it returns holds
//   for that frame and those after it until the next step; it is what the panel samples.
// - Frame numbers are the only clock, so a run does the same at any speed.
// - `stage`, when not empty, asks the front end to capture the frame in `shown` under that name
//   (capture selection `stages`). `end` asks the front end to end the run without showing
//   `next_frame`; with a `failure` line too, the run failed (status 1) and the front end says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/chip_face.h"

namespace novixemu {

struct Frame;

struct ShownFrame {
    uint64_t number = 0;
    const Frame* frame = nullptr;                         // its picture and tag buffer
    std::optional<CalibrationTarget> calibration_target;  // the target CC_TOUCH_CALIBRATE shows
    std::optional<uint32_t> logo_frame;                   // the CC_PLAY_LOGO frame being shown
};

struct TouchStep {
    ScreenTouch touch;
    bool end = false;
    std::string stage;
    std::string failure;  // with end: what went wrong, such as "line 3: no calibration target ..."
};

class TouchDriver {
  public:
    virtual ~TouchDriver() = default;
    virtual TouchStep step(uint64_t next_frame, const ShownFrame* shown) = 0;
};

}  // namespace novixemu
